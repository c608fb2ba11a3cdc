<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BackupFolder</name>
    <message>
        <source>另存备份的文件夹须是完整的路径：%1</source>
        <translation>The folder for a second copy of the backups must be a full path: %1</translation>
    </message>
    <message>
        <source>另存备份的文件夹路径含有设置文件不能保存的字符：%1</source>
        <translation>The path of the folder for a second copy of the backups holds characters the settings file cannot keep: %1</translation>
    </message>
</context>
<context>
    <name>BackupRun</name>
    <message>
        <source>备份</source>
        <comment>what a library being backed up cannot be</comment>
        <translation>backed up</translation>
    </message>
    <message>
        <source>无法建立文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>信息库文件 %1 无法读取</source>
        <translation>The library file %1 cannot be read</translation>
    </message>
    <message>
        <source>%1 个文档未能复制，如 %2</source>
        <translation>%1 documents could not be copied, such as %2</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>BackupVerify</name>
    <message>
        <source>文件不存在</source>
        <translation>the file is missing</translation>
    </message>
    <message>
        <source>大小不对</source>
        <translation>its size is wrong</translation>
    </message>
    <message>
        <source>内容已改变</source>
        <translation>its contents changed</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>it cannot be read</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>正在校验备份...</source>
        <translation>Verifying the backup...</translation>
    </message>
    <message>
        <source>不是备份的文件</source>
        <translation>not a file of the backup</translation>
    </message>
</context>
<context>
    <name>BulkSummary</name>
    <message>
        <source>%1（%2 个）：</source>
        <translation>%1 (%2):</translation>
    </message>
    <message>
        <source>……等 %1 个</source>
        <translation>... %1 in all</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>CliSearch</name>
    <message>
        <source>结果依据的是信息库上次保存时的内容和它的索引上次写入时的内容：另一个副本还没有保存或还没有编入索引的改动不在其中。</source>
        <translation>The results follow the library as last saved and its index as last written: what the other copy has not saved or indexed yet is not among them.</translation>
    </message>
    <message>
        <source>%1：还没有索引</source>
        <translation>%1: no index yet</translation>
    </message>
    <message>
        <source>索引还不完整：有些文档可能不在结果中。</source>
        <translation>The index is not complete: some documents may be missing from the results.</translation>
    </message>
    <message>
        <source>结果可能不全：含这些字词的文档太多，只核对了其中 %1 个。再加一个文档里的词（用空格隔开）可以缩小范围。</source>
        <translation>The results may be incomplete: too many documents hold these words, and only %1 of them were checked. Add another word the document holds (separated by a space) to narrow the search.</translation>
    </message>
    <message>
        <source>识别文字</source>
        <translation>Recognised text</translation>
    </message>
</context>
<context>
    <name>DocImport</name>
    <message>
        <source>同一文件夹中已有“%1”，名称不能只是大小写不同！</source>
        <translation>The folder already holds “%1”: names may not differ only in letter case.</translation>
    </message>
</context>
<context>
    <name>DocKinds</name>
    <message>
        <source>Word文档</source>
        <translation>Word document</translation>
    </message>
    <message>
        <source>Excel文档</source>
        <translation>Excel workbook</translation>
    </message>
    <message>
        <source>Excel工作簿</source>
        <translation>Excel workbook</translation>
    </message>
    <message>
        <source>PowerPoint演示文稿</source>
        <translation>PowerPoint presentation</translation>
    </message>
    <message>
        <source>PDF文档</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>WPS文字文档</source>
        <translation>WPS Writer document</translation>
    </message>
    <message>
        <source>WPS表格</source>
        <translation>WPS Spreadsheets workbook</translation>
    </message>
    <message>
        <source>WPS演示文稿</source>
        <translation>WPS Presentation</translation>
    </message>
    <message>
        <source>OpenDocument文本</source>
        <translation>OpenDocument text</translation>
    </message>
    <message>
        <source>OpenDocument电子表格</source>
        <translation>OpenDocument spreadsheet</translation>
    </message>
    <message>
        <source>OpenDocument演示文稿</source>
        <translation>OpenDocument presentation</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text files</translation>
    </message>
    <message>
        <source>文字文档</source>
        <translation>Text documents</translation>
    </message>
    <message>
        <source>电子表格</source>
        <translation>Spreadsheets</translation>
    </message>
    <message>
        <source>演示文稿</source>
        <translation>Presentations</translation>
    </message>
    <message>
        <source>其他文档</source>
        <translation>Other document</translation>
    </message>
    <message>
        <source>所有文档</source>
        <translation>All documents</translation>
    </message>
    <message>
        <source>JPEG图片</source>
        <translation>JPEG picture</translation>
    </message>
    <message>
        <source>PNG图片</source>
        <translation>PNG picture</translation>
    </message>
    <message>
        <source>TIFF图片</source>
        <translation>TIFF picture</translation>
    </message>
    <message>
        <source>BMP图片</source>
        <translation>BMP picture</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
</context>
<context>
    <name>FileDropImport</name>
    <message>
        <source>有 %1 个文件没有导入：</source>
        <translation>%1 files were not imported:</translation>
    </message>
    <message>
        <source>不是信息库能保存的文档</source>
        <translation>of no kind a library keeps</translation>
    </message>
    <message>
        <source>隐藏的文件夹，其中的文件没有导入</source>
        <translation>hidden folders, whose files were not imported</translation>
    </message>
    <message>
        <source>链接，没有跟随它导入</source>
        <translation>links, not followed</translation>
    </message>
    <message>
        <source>文件夹不能读取，其中的文件没有导入</source>
        <translation>folders that cannot be read, whose files were not imported</translation>
    </message>
    <message>
        <source>文件的名称不是本系统的编码（UTF-8），请改名后再导入</source>
        <translation>names not in this system&apos;s encoding (UTF-8); rename them to import them</translation>
    </message>
    <message>
        <source>文件的名称不能作为文档名称</source>
        <translation>names that cannot be document names</translation>
    </message>
    <message>
        <source>信息库中已有内容相同的文档，按您的选择没有导入</source>
        <translation>the library holds a document of the same content; left out as you chose</translation>
    </message>
    <message>
        <source>拷贝出错</source>
        <translation>could not be copied</translation>
    </message>
    <message>
        <source>信息库的文档编号已经用完，不能再增加文档！</source>
        <translation>The library has used up its document numbers; no more documents can be added!</translation>
    </message>
    <message>
        <source>已导入 %1 个文档。</source>
        <translation>%1 documents imported.</translation>
    </message>
</context>
<context>
    <name>FileUtils</name>
    <message>
        <source>该处不能输入 \、/、:、*、?、&lt;、&gt;、| 等非法字符</source>
        <translation>The characters \ / : * ? &lt; &gt; | cannot be typed here</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>zh_CN</source>
        <comment>the code of the interface&apos;s language: en in English</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>LibraryBackup</name>
    <message>
        <source>无法改名 %1</source>
        <translation>Cannot rename %1</translation>
    </message>
    <message>
        <source>无法读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>LibraryFiles</name>
    <message>
        <source>系统回收站无法使用，%1 个已删除文档的文件没有移入回收站，仍保留在 %2 中。若要彻底删除它们，请在设置中取消“删除时移入回收站”。</source>
        <translation>The system&apos;s trash cannot be used: the files of %1 deleted documents were not moved to it and are still kept in %2. To delete them for good, turn off &quot;Move deleted documents to the trash&quot; in the settings.</translation>
    </message>
</context>
<context>
    <name>LibraryLock</name>
    <message>
        <source>未知用户</source>
        <translation>unknown user</translation>
    </message>
    <message>
        <source>信息库“%1”正在被使用（用户 %2，计算机 %3，进程 %4），不能%5！</source>
        <translation>The library &quot;%1&quot; is in use (user %2, computer %3, process %4) and cannot be %5!</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>
如果该计算机上的程序已经不在运行，请删除文件
%1
后再试。</source>
        <translation>
If the program is no longer running on that computer, delete the file
%1
and try again.</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>
如果没有别的卷匣正在使用这个信息库，请删除文件夹
%1
后再试。</source>
        <translation>
If no other copy of the program is using this library, delete the folder
%1
and try again.</translation>
    </message>
    <message>
        <source>
如果没有别的卷匣正在使用这个信息库，请删除文件
%1
后再试。</source>
        <translation>
If no other copy of the program is using this library, delete the file
%1
and try again.</translation>
    </message>
    <message>
        <source>锁文件的位置上是一个文件夹</source>
        <translation>lock file is a folder</translation>
    </message>
    <message>
        <source>锁文件不能读取</source>
        <translation>lock file cannot be read</translation>
    </message>
    <message>
        <source>锁文件的内容不完整</source>
        <translation>lock file is incomplete</translation>
    </message>
    <message>
        <source>信息库“%1”的%2，无法知道谁在使用它，不能%3！</source>
        <translation>The library “%1” cannot be %3: its %2, so it is not known who is using it!</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>changed</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>更名</source>
        <translation>renamed</translation>
    </message>
</context>
<context>
    <name>LibraryName</name>
    <message>
        <source>信息库名为非法值!</source>
        <translation>That is not a valid library name!</translation>
    </message>
</context>
<context>
    <name>LibraryRestore</name>
    <message>
        <source>恢复</source>
        <comment>what a library in use cannot be</comment>
        <translation>restored</translation>
    </message>
</context>
<context>
    <name>MakerLinks</name>
    <message>
        <source>“%1”不是正确的邮件地址，请在 Vell.ini 的 [Update] 节中改正 Mail。</source>
        <translation>“%1” is not a valid mail address. Correct Mail in the [Update] section of Vell.ini.</translation>
    </message>
    <message>
        <source>“%1”不是正确的网页地址（应以 https:// 或 http:// 开头），请在 Vell.ini 的 [Update] 节中改正 HomePage。</source>
        <translation>“%1” is not a valid web address (it must begin with https:// or http://). Correct HomePage in the [Update] section of Vell.ini.</translation>
    </message>
    <message>
        <source>系统中没有能写邮件的程序，或者它没能打开。请用您的邮件程序写信给：
%1</source>
        <translation>There is no mail program on this system, or it could not be started. Please write with your mail program to:
%1</translation>
    </message>
    <message>
        <source>系统中没有能打开网页的浏览器，或者它没能打开。请在浏览器中打开：
%1</source>
        <translation>There is no web browser on this system, or it could not be started. Please open this address in a browser:
%1</translation>
    </message>
</context>
<context>
    <name>NameFilter</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>以下文件与信息库中已有的文档内容相同：</source>
        <translation>These files have the same content as documents already in the library:</translation>
    </message>
    <message>
        <source>    已有：%1（%2）</source>
        <translation>    already stored: %1 (%2)</translation>
    </message>
    <message>
        <source>    另有 %1 个</source>
        <translation>    and %1 more</translation>
    </message>
    <message>
        <source>另有 %1 个文件内容重复。</source>
        <translation>%1 more files are duplicates.</translation>
    </message>
    <message>
        <source>仍然导入这些文件吗？选“否”则跳过它们。</source>
        <translation>Import these files anyway? Choose &quot;No&quot; to skip them.</translation>
    </message>
    <message>
        <source>正在查找内容相同的文档...</source>
        <translation>Looking for documents with the same content...</translation>
    </message>
</context>
<context>
    <name>StoredFile</name>
    <message>
        <source>正在保存数据：请稍候...</source>
        <translation>Saving data, please wait...</translation>
    </message>
    <message>
        <source>正在关闭文件：请稍候...</source>
        <translation>Closing the file, please wait...</translation>
    </message>
    <message>
        <source>密码验证</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请输入密码：</source>
        <translation>Enter the password:</translation>
    </message>
    <message>
        <source>密码错误！</source>
        <translation>Wrong password!</translation>
    </message>
    <message>
        <source>青岚软件</source>
        <translation>Qinglan Software</translation>
    </message>
    <message>
        <source>正在读取数据：请稍候...</source>
        <translation>Reading data, please wait...</translation>
    </message>
</context>
<context>
    <name>TAboutFrm</name>
    <message>
        <source>关于本软件</source>
        <translation>About this program</translation>
    </message>
    <message>
        <source>卷匣</source>
        <translation>Juanxia</translation>
    </message>
    <message>
        <source>版本号：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>本软件授权给：</source>
        <translation>Licensed to:</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Organisation:</translation>
    </message>
    <message>
        <source>本软件由卷匣开发组编写并维护。</source>
        <translation>This program is written and maintained by the Juanxia developers.</translation>
    </message>
    <message>
        <source>主页：</source>
        <translation>Home page:</translation>
    </message>
    <message>
        <source>电子邮件：</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>联系人：</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>卷匣开发组</source>
        <translation>Juanxia developers</translation>
    </message>
    <message>
        <source>电话、即时通讯：</source>
        <translation>Telephone, instant messaging:</translation>
    </message>
    <message>
        <source>暂不提供，请来信联系</source>
        <translation>Not offered yet; please write to us</translation>
    </message>
    <message>
        <source>使用中遇到问题，请先按 F1 阅读帮助文档。</source>
        <translation>If something goes wrong, please press F1 and read the manual first.</translation>
    </message>
    <message>
        <source>来信请写明版本号、操作系统和出错时的提示。</source>
        <translation>When you write, please give the version, the operating system and the message shown.</translation>
    </message>
    <message>
        <source>谢谢！：）</source>
        <translation>Thank you! :)</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>系统信息(&amp;S)</source>
        <translation>&amp;System information</translation>
    </message>
    <message>
        <source>Internet Explorer调用失败！</source>
        <translation>Could not start the web browser!</translation>
    </message>
    <message>
        <source>Outlook Express调用失败！</source>
        <translation>Could not start the mail program!</translation>
    </message>
    <message>
        <source>系统信息调用失败！</source>
        <translation>Could not show the system information!</translation>
    </message>
    <message>
        <source>（未知）</source>
        <translation>(unknown)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TBatchFrm</name>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>批量导入文档</source>
        <translation>Batch import</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在导入文档</source>
        <translation>Importing document</translation>
    </message>
    <message>
        <source>导入文件失败，请重新导入！
</source>
        <translation>Importing the file failed; please import it again!
</translation>
    </message>
    <message>
        <source>下列文件的名称含有 \、/、:、*、?、&lt;、&gt;、| 等非法字符，没有导入：
</source>
        <translation type="vanished">These files were not imported because their names contain one of the characters \ / : * ? &lt; &gt; |:
</translation>
    </message>
    <message>
        <source>下列文件的名称太长，没有导入：
</source>
        <translation type="vanished">The names of these files are too long; they were not imported:
</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>有 %1 个文件没有导入：</source>
        <translation>%1 files were not imported:</translation>
    </message>
    <message>
        <source>信息库中已有内容相同的文档，按您的选择没有导入</source>
        <translation>the library holds a document of the same content; left out as you chose</translation>
    </message>
    <message>
        <source>名称含有 \、/、:、*、?、&lt;、&gt;、| 等非法字符</source>
        <translation>names holding one of the characters \ / : * ? &lt; &gt; |</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>names too long</translation>
    </message>
    <message>
        <source>已导入 %1 个文档。</source>
        <translation>%1 documents imported.</translation>
    </message>
    <message>
        <source>导入已停止，其余 %1 个文件没有导入。</source>
        <translation>The import stopped; the other %1 files were not imported.</translation>
    </message>
</context>
<context>
    <name>TBulkSelection</name>
    <message>
        <source>按Ctrl  或 Shift 键选择多项</source>
        <translation>Hold Ctrl or Shift to select several entries</translation>
    </message>
    <message>
        <source>全部选中</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>全部不选</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert selection</translation>
    </message>
</context>
<context>
    <name>TCheckLibFrm</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>检查信息库</source>
        <translation>Check library</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>登记未登记文件</source>
        <translation>Register unregistered files</translation>
    </message>
    <message>
        <source>把未登记的文件放进新文件夹“未登记文档”</source>
        <translation>Put the unregistered files into a new folder &quot;Unregistered documents&quot;</translation>
    </message>
    <message>
        <source>删除缺失文档记录</source>
        <translation>Remove records of missing documents</translation>
    </message>
    <message>
        <source>重新链接文件...</source>
        <translation>Relink file...</translation>
    </message>
    <message>
        <source>为选中的缺失文档选一个文件，复制进信息库</source>
        <translation>Choose a file for the selected missing document and copy it into the library</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>信息库完好：共 %1 个文档，没有发现问题。</source>
        <translation>The library is sound: %1 documents, no problems found.</translation>
    </message>
    <message>
        <source>共检查 %1 个文档：文件缺失 %2 个，未登记文件 %3 个，多个记录共用的文件 %4 个，名称越出文档文件夹 %5 个。</source>
        <translation>%1 documents checked: %2 with a missing file, %3 unregistered files, %4 files shared by several records, %5 names that lead outside the document folder.</translation>
    </message>
    <message>
        <source>文件缺失的文档</source>
        <translation>Documents whose file is missing</translation>
    </message>
    <message>
        <source>没有记录的文件</source>
        <translation>Files without a record</translation>
    </message>
    <message>
        <source>多个记录共用的文件</source>
        <translation>Files shared by several records</translation>
    </message>
    <message>
        <source>名称越出文档文件夹的文档</source>
        <translation>Documents whose name leads outside the document folder</translation>
    </message>
    <message>
        <source>另有 %1 个文档的内容无法读取，按内容查找时找不到它们。</source>
        <translation> The contents of %1 more document(s) cannot be read; a search by contents does not find them.</translation>
    </message>
    <message>
        <source>内容无法读取的文档</source>
        <translation>Documents whose contents cannot be read</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>没有文字</source>
        <translation>no text in it</translation>
    </message>
    <message>
        <source>设了打开密码</source>
        <translation>protected by a password</translation>
    </message>
    <message>
        <source>文件已损坏</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>文件太大（超过 256 MB）</source>
        <translation>the file is too large (over 256 MB)</translation>
    </message>
    <message>
        <source>不是能读取的格式</source>
        <translation>not a format that can be read</translation>
    </message>
    <message>
        <source>读取超时</source>
        <translation>reading it took too long</translation>
    </message>
    <message>
        <source>读取时出错</source>
        <translation>reading it failed</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>有 %1 个文档的文件在待删除文件夹 %2 中，保存时会被删除。</source>
        <translation>%1 documents have their files in the folder of files to be deleted, %2; they will be deleted when the library is saved.</translation>
    </message>
    <message>
        <source>文件在待删除文件夹中的文档</source>
        <translation>Documents whose files are waiting to be deleted</translation>
    </message>
    <message>
        <source>文档文件夹中有 %1 个符号链接，程序不会读取或拷贝链接所指的文件。</source>
        <translation>The document folder holds %1 symbolic links; the program neither reads nor copies the files they point to.</translation>
    </message>
    <message>
        <source>符号链接</source>
        <translation>Symbolic links</translation>
    </message>
    <message>
        <source>检查结果</source>
        <translation>Check results</translation>
    </message>
</context>
<context>
    <name>TDownFile</name>
    <message>
        <source>上一次下载还没有结束</source>
        <translation>The previous download has not finished yet</translation>
    </message>
    <message>
        <source>只能从 HTTPS 地址下载：%1</source>
        <translation>Downloads are only made from HTTPS addresses: %1</translation>
    </message>
    <message>
        <source>服务器的回答超过 %1 字节</source>
        <translation>The server&apos;s answer is longer than %1 bytes</translation>
    </message>
    <message>
        <source>%1 秒内没有下载完成</source>
        <translation>The download did not finish within %1 seconds</translation>
    </message>
    <message>
        <source>不跟随到非 HTTPS 地址的重定向：%1</source>
        <translation>Not following a redirect to an address that is not HTTPS: %1</translation>
    </message>
    <message>
        <source>服务器回答 %1</source>
        <translation>The server answered %1</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>TExpAllFrm</name>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>导出所有文档</source>
        <translation>Export all documents</translation>
    </message>
    <message>
        <source>导出位置</source>
        <translation>Export to</translation>
    </message>
    <message>
        <source>保留文件夹结构</source>
        <translation>Keep the folder structure</translation>
    </message>
    <message>
        <source>在导出位置下按信息库中的文件夹建立子文件夹，文档导出到各自的文件夹中</source>
        <translation>Make subfolders in the export folder like the folders of the library, and export each document into its own folder</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在导出文档</source>
        <translation>Exporting document</translation>
    </message>
    <message>
        <source>导出文件失败，请重新导出！
</source>
        <translation>Exporting the file failed; please export it again!
</translation>
    </message>
    <message>
        <source>

已经存在！

要替换它吗？</source>
        <translation>

exists already!

Replace it?</translation>
    </message>
    <message>
        <source>文档</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>有 %1 个文档没有导出：</source>
        <translation>%1 documents were not exported:</translation>
    </message>
    <message>
        <source>已导出 %1 个文档到：
%2</source>
        <translation>%1 documents exported to:
%2</translation>
    </message>
    <message>
        <source>导出已停止，其余 %1 个文档没有导出。</source>
        <translation>The export stopped; the other %1 documents were not exported.</translation>
    </message>
    <message>
        <source>全部替换(&amp;A)</source>
        <translation>Replace &amp;All</translation>
    </message>
    <message>
        <source>全部跳过(&amp;S)</source>
        <translation>&amp;Skip All</translation>
    </message>
    <message>
        <source>目标文件夹中已有同名文件，没有替换</source>
        <translation>a file of that name is in the folder already; not replaced</translation>
    </message>
    <message>
        <source>目标文件夹中的链接，没有写入：%1</source>
        <translation>a link in the target folder, not written through: %1</translation>
    </message>
</context>
<context>
    <name>TFolderChooser</name>
    <message>
        <source>驱动器</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folders</translation>
    </message>
</context>
<context>
    <name>TFrmProgress</name>
    <message>
        <source>进度条</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>正在存盘</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TFrmPwd</name>
    <message>
        <source>密码验证</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请输入密码：</source>
        <translation>Enter the password:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TFsGcFrm</name>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>附属信息库台帐</source>
        <translation>Attached library ledger</translation>
    </message>
    <message>
        <source>打开信息库</source>
        <translation>Open library</translation>
    </message>
    <message>
        <source>关闭台帐</source>
        <translation>Close the ledger</translation>
    </message>
    <message>
        <source> 信息库名称</source>
        <translation> Library name</translation>
    </message>
    <message>
        <source>  建立时间</source>
        <translation>  Created</translation>
    </message>
    <message>
        <source>信息库文件不存在！</source>
        <translation>The library file does not exist!</translation>
    </message>
    <message>
        <source>文件已经被损坏！</source>
        <translation>The file is damaged!</translation>
    </message>
</context>
<context>
    <name>TGcTzFrm</name>
    <message>
        <source>文件已经被损坏！</source>
        <translation>The file is damaged!</translation>
    </message>
    <message>
        <source>要删除的信息库正在运行!不能删除！要删除的话，请先关闭该信息库！</source>
        <translation>The library to delete is open and cannot be deleted! Close it first to delete it!</translation>
    </message>
    <message>
        <source>青岚提示</source>
        <translation>Qinglan notice</translation>
    </message>
    <message>
        <source>删除名文件夹时出现异常，可能是文件夹里面的文件被打开了！</source>
        <translation>Deleting the folder failed; a file in it may be open!</translation>
    </message>
    <message>
        <source>要更名的信息库正在运行!不能更名！要更名的话，请先关闭该信息库！</source>
        <translation>The library to rename is open and cannot be renamed! Close it first to rename it!</translation>
    </message>
    <message>
        <source>更名信息库</source>
        <translation>Rename library</translation>
    </message>
    <message>
        <source>请输入新信息库名称：</source>
        <translation>Enter the new name of the library:</translation>
    </message>
    <message>
        <source>已经存在同名的文件，请重新命名！</source>
        <translation>A file of that name exists already; please choose another name!</translation>
    </message>
    <message>
        <source>重命名文件夹时出现异常，可能是文件夹里面的文件被打开了！</source>
        <translation>Renaming the folder failed; a file in it may be open!</translation>
    </message>
    <message>
        <source>要导出的目录下存在同名文件，是否覆盖此文件？</source>
        <translation>A file of the same name exists in the export folder. Replace it?</translation>
    </message>
    <message>
        <source>要导入的信息库库文件不存在！</source>
        <translation>The library file to import does not exist!</translation>
    </message>
    <message>
        <source>打开信息库</source>
        <translation>Open library</translation>
    </message>
    <message>
        <source>新建信息库</source>
        <translation>New library</translation>
    </message>
    <message>
        <source>删除信息库</source>
        <translation>Delete library</translation>
    </message>
    <message>
        <source>导入信息库</source>
        <translation>Import library</translation>
    </message>
    <message>
        <source>导出信息库</source>
        <translation>Export library</translation>
    </message>
    <message>
        <source>退出管理</source>
        <translation>Close the ledger</translation>
    </message>
    <message>
        <source>退出系统</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>信息库台帐</source>
        <translation>Library ledger</translation>
    </message>
    <message>
        <source>信息库名称</source>
        <translation>Library name</translation>
    </message>
    <message>
        <source>建立时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>信息库上移</source>
        <translation>Move library up</translation>
    </message>
    <message>
        <source>信息库下移</source>
        <translation>Move library down</translation>
    </message>
    <message>
        <source>信息库操作</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>信息库文件(*.xxk)</source>
        <translation>Library files (*.xxk)</translation>
    </message>
    <message>
        <source>从备份恢复</source>
        <translation>Restore from backup</translation>
    </message>
    <message>
        <source>信息库文件不存在！</source>
        <translation>The library file does not exist!</translation>
    </message>
    <message>
        <source>此操作将永久删除信息库文件，不可恢复，请确认是否删除?</source>
        <translation>This deletes the library files for good; they cannot be recovered. Delete them?</translation>
    </message>
    <message>
        <source>重命名信息库文件时出现异常，信息库没有更名！</source>
        <translation>Renaming the library files failed; the library was not renamed!</translation>
    </message>
    <message>
        <source>信息库“%1”还没有备份！</source>
        <translation>The library &quot;%1&quot; has no backup yet!</translation>
    </message>
    <message>
        <source>备份文件已经被损坏，不能恢复！</source>
        <translation type="vanished">The backup file is damaged and cannot be restored!</translation>
    </message>
    <message>
        <source>恢复失败：无法写入信息库“%1”的文件！</source>
        <translation type="vanished">Restoring failed: the files of the library &quot;%1&quot; could not be written!</translation>
    </message>
    <message>
        <source>已将备份恢复为新的信息库“%1”。</source>
        <translation>The backup was restored as the new library &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>导出信息库文件</source>
        <translation>Export library file</translation>
    </message>
    <message>
        <source>导入信息库文件</source>
        <translation>Import library file</translation>
    </message>
    <message>
        <source>信息库已经存在列表中！不能导入，如果你确认<byte value="xd"/>
需要导入，请先重命名原有信息库再导入</source>
        <translation>The library is in the list already and cannot be imported! If you do need
to import it, rename the library in the list first.</translation>
    </message>
    <message>
        <source>打开</source>
        <comment>what a library in use cannot be</comment>
        <translation>opened</translation>
    </message>
    <message>
        <source>删除</source>
        <comment>what a library in use cannot be</comment>
        <translation>deleted</translation>
    </message>
    <message>
        <source>更名</source>
        <comment>what a library in use cannot be</comment>
        <translation>renamed</translation>
    </message>
    <message>
        <source>%1 个文件无法复制，如 %2</source>
        <translation>%1 files could not be copied, such as %2</translation>
    </message>
    <message>
        <source>%1 的备份已经不在了（可能刚被新的定时备份替换），请另选一份备份。</source>
        <translation>The backup of %1 is no longer there (a new timed backup may just have replaced it). Please choose another backup.</translation>
    </message>
    <message>
        <source>%1 的备份文件已经被损坏，不能恢复！请另选一份备份。</source>
        <translation>The backup file of %1 is damaged and cannot be restored! Please choose another backup.</translation>
    </message>
    <message>
        <source>%1 的备份不完整：%2 个文档没有完好的文件：
%3

仍要恢复这份备份（缺少这些文档的文件）吗？选“否”可以另选一份备份。</source>
        <translation>The backup of %1 is incomplete: %2 documents have no intact file:
%3

Restore this backup anyway (without the files of these documents)? Choose &quot;No&quot; to choose another backup.</translation>
    </message>
    <message>
        <source>恢复失败：%1。没有建立信息库“%2”。</source>
        <translation>Restoring failed: %1. The library &quot;%2&quot; was not created.</translation>
    </message>
    <message>
        <source>_恢复</source>
        <comment>added to a restored library&apos;s name</comment>
        <translation>_restored</translation>
    </message>
    <message>
        <source>还没有信息库。

点右边的“新建信息库”建立第一个信息库；已有信息库的备份，可用“导入信息库”或“从备份恢复”取回。</source>
        <translation>There is no library yet.

Click “New library” on the right to make your first one; a library you have a copy of comes back with “Import library” or “Restore from backup”.</translation>
    </message>
    <message>
        <source>所有信息库及其建立时间：Enter 打开所选的信息库</source>
        <translation>All libraries with the dates they were made: Enter opens the selected library</translation>
    </message>
    <message>
        <source>有 %1 个文档的文件没有恢复：</source>
        <translation>The files of %1 documents were not restored:</translation>
    </message>
    <message>
        <source>备份中没有完好的文件</source>
        <translation>no intact file in the backup</translation>
    </message>
    <message>
        <source>恢复了 %1 个文档的文件。</source>
        <translation>The files of %1 documents were restored.</translation>
    </message>
    <message>
        <source>要从其他文件夹（备份到外接硬盘等处的备份）恢复吗？</source>
        <translation>Restore from another folder (backups made on an external disk or elsewhere)?</translation>
    </message>
    <message>
        <source>%1 在这份备份中已经损坏，取自 %2 的备份。</source>
        <translation>%1 was damaged in this backup and was taken from the backup of %2.</translation>
    </message>
</context>
<context>
    <name>THelpFrm</name>
    <message>
        <source>即时帮助信息！ ：）</source>
        <translation>Quick help :)</translation>
    </message>
    <message>
        <source>即时帮助</source>
        <translation>Quick help</translation>
    </message>
</context>
<context>
    <name>TInputFrm</name>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TLogonFrm</name>
    <message>
        <source>登陆验证</source>
        <translation>Logon</translation>
    </message>
    <message>
        <source>请输入密码：</source>
        <translation>Enter the password:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>TMainFrm</name>
    <message>
        <source>您输入的密码错误！请重新输入</source>
        <translation>The password is wrong! Please enter it again</translation>
    </message>
    <message>
        <source>您输入的密码已经连续三次错误！软件将强制退出！</source>
        <translation>The password was wrong three times in a row! The program will now end!</translation>
    </message>
    <message>
        <source>新建的信息库件出错！</source>
        <translation>The new library could not be created!</translation>
    </message>
    <message>
        <source>您还没有选择信息库</source>
        <translation>You have not chosen a library yet</translation>
    </message>
    <message>
        <source>无法取得最新版本的信息，请稍后再试。
%1</source>
        <translation>Could not find out the latest version; please try again later.
%1</translation>
    </message>
    <message>
        <source>未知版本!</source>
        <translation>Unknown version!</translation>
    </message>
    <message>
        <source>已经是最新版本了!!!</source>
        <translation>This is the latest version!!!</translation>
    </message>
    <message>
        <source>暂时没有升级文件！</source>
        <translation>No update is available yet!</translation>
    </message>
    <message>
        <source>升级程序启动失败！</source>
        <translation>The updater could not be started!</translation>
    </message>
    <message>
        <source>帮助文档打开失败！</source>
        <translation>The manual could not be opened!</translation>
    </message>
    <message>
        <source>Internet Explorer调用失败！</source>
        <translation>Could not start the web browser!</translation>
    </message>
    <message>
        <source>OutLook 调用失败</source>
        <translation>Could not start the mail program</translation>
    </message>
    <message>
        <source>新建信息库(&amp;N)...</source>
        <translation>&amp;New library...</translation>
    </message>
    <message>
        <source>信息库台帐(&amp;O)</source>
        <translation>Library &amp;ledger</translation>
    </message>
    <message>
        <source>打开附属信息库</source>
        <translation>Open attached library</translation>
    </message>
    <message>
        <source>关闭附属信息库</source>
        <translation>Close attached library</translation>
    </message>
    <message>
        <source>保存信息库</source>
        <translation>Save library</translation>
    </message>
    <message>
        <source>存盘退出</source>
        <translation>Save and quit</translation>
    </message>
    <message>
        <source>不存盘退出</source>
        <translation>Quit without saving</translation>
    </message>
    <message>
        <source>登陆密码设置</source>
        <translation>Logon password</translation>
    </message>
    <message>
        <source>信息库设置</source>
        <translation>Library settings</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>插入文件夹</source>
        <translation>Insert folder</translation>
    </message>
    <message>
        <source>导入文档</source>
        <translation>Import documents</translation>
    </message>
    <message>
        <source>导入文档(新增)</source>
        <translation>Import document (append)</translation>
    </message>
    <message>
        <source>导入文档(插入)</source>
        <translation>Import document (insert)</translation>
    </message>
    <message>
        <source>批量导入文档</source>
        <translation>Batch import</translation>
    </message>
    <message>
        <source>导出文档</source>
        <translation>Export documents</translation>
    </message>
    <message>
        <source>导出当前文档</source>
        <translation>Export this document</translation>
    </message>
    <message>
        <source>导出当前文件夹下文档</source>
        <translation>Export the documents of this folder</translation>
    </message>
    <message>
        <source>导出当前所有文档</source>
        <translation>Export all documents</translation>
    </message>
    <message>
        <source>新建空文档</source>
        <translation>New blank document</translation>
    </message>
    <message>
        <source>新增空 Word 文档</source>
        <translation>New blank Word document</translation>
    </message>
    <message>
        <source>新增空 Excel 文档</source>
        <translation>New blank Excel document</translation>
    </message>
    <message>
        <source>插入空文档</source>
        <translation>Insert blank document</translation>
    </message>
    <message>
        <source>插入空 Word  文档</source>
        <translation>Insert blank Word document</translation>
    </message>
    <message>
        <source>插入空 Excel  文档</source>
        <translation>Insert blank Excel document</translation>
    </message>
    <message>
        <source>修改名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>编辑文档信息</source>
        <translation>Edit document</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>展开所有目录</source>
        <translation>Expand all folders</translation>
    </message>
    <message>
        <source>展开一级目录</source>
        <translation>Expand first level</translation>
    </message>
    <message>
        <source>折叠所有目录</source>
        <translation>Collapse all folders</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>在线帮助</source>
        <translation>Help online</translation>
    </message>
    <message>
        <source>给我写信</source>
        <translation>Write to us</translation>
    </message>
    <message>
        <source>新建信息库</source>
        <translation>New library</translation>
    </message>
    <message>
        <source>信息库台帐</source>
        <translation>Library ledger</translation>
    </message>
    <message>
        <source>新增文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>修改节点名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>编辑文档</source>
        <translation>Edit document</translation>
    </message>
    <message>
        <source>节点上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>节点下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>卷匣 · 文档信息库管理</source>
        <translation>Juanxia · document libraries</translation>
    </message>
    <message>
        <source>卷匣 VV4.2</source>
        <translation>Juanxia V4.2</translation>
    </message>
    <message>
        <source>文件已经被损坏！</source>
        <translation>The file is damaged!</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>数据管理(&amp;M)</source>
        <translation>Data &amp;management</translation>
    </message>
    <message>
        <source>系统设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>节点管理(&amp;N)</source>
        <translation>&amp;Items</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>检查新版本</source>
        <translation>Check for a new version</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>检查信息库</source>
        <translation>Check library</translation>
    </message>
    <message>
        <source>你确定要离开嘛?</source>
        <translation>Do you really want to quit?</translation>
    </message>
    <message>
        <source>找不到帮助文档 help.html，请重新安装本软件。</source>
        <translation>The manual help.html cannot be found; please install the program again.</translation>
    </message>
    <message>
        <source>信息库台帐保存失败！</source>
        <translation>Saving the library ledger failed!</translation>
    </message>
    <message>
        <source>打开</source>
        <comment>what a library in use cannot be</comment>
        <translation>opened</translation>
    </message>
    <message>
        <source>请先输入登陆密码，再打开信息库。</source>
        <translation>Please enter the logon password first, then open the library.</translation>
    </message>
    <message>
        <source>只能打开本程序信息库台帐中列出的信息库：
%1</source>
        <translation>Only libraries listed in the ledger of this program can be opened:
%1</translation>
    </message>
    <message>
        <source>请先关闭正在打开的窗口，再打开信息库：
%1</source>
        <translation>Please close the open window first, then open the library:
%1</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>新建 Word 文档 (.docx)</source>
        <translation>New Word document (.docx)</translation>
    </message>
    <message>
        <source>放弃本次修改并退出吗？</source>
        <translation>Discard the changes made since the last save and exit?</translation>
    </message>
    <message>
        <source>新建 Excel 工作簿 (.xlsx)</source>
        <translation>New Excel workbook (.xlsx)</translation>
    </message>
    <message>
        <source>更多按钮</source>
        <translation>More buttons</translation>
    </message>
</context>
<context>
    <name>TManualFrm</name>
    <message>
        <source>卷匣 帮助文档</source>
        <translation>Juanxia manual</translation>
    </message>
</context>
<context>
    <name>TModiPwdFrm</name>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>登陆密码修改</source>
        <translation>Change logon password</translation>
    </message>
    <message>
        <source>若密码设置为空 , 登陆时将不出现该登陆窗体 !</source>
        <translation>With an empty password, no logon window appears at start!</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>原密码</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation>Confirm new password</translation>
    </message>
    <message>
        <source>您的原始密码输入错误!请重新输入!</source>
        <translation>The old password is wrong! Please enter it again!</translation>
    </message>
    <message>
        <source>您两次输入的密码不同!请重新输入!</source>
        <translation>The two passwords differ! Please enter them again!</translation>
    </message>
    <message>
        <source>内存不足，密码未能修改！</source>
        <translation>Out of memory: the password was not changed!</translation>
    </message>
    <message>
        <source>恭喜您!您的密码修改成功!</source>
        <translation>Done! Your password has been changed!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TMyTreeView</name>
    <message>
        <source>第 %1 层</source>
        <translation>level %1</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>TNewGcFrm</name>
    <message>
        <source>此信息库存在，请用其他信息库</source>
        <translation>This library exists already; please use another name</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>新建信息库</source>
        <translation>New library</translation>
    </message>
    <message>
        <source>信息库名称：</source>
        <translation>Library name:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>信息库文件无法建立！</source>
        <translation>The library file cannot be created!</translation>
    </message>
</context>
<context>
    <name>TOperateSetFrm</name>
    <message>
        <source>操作习惯</source>
        <translation>Working habits</translation>
    </message>
    <message>
        <source>移动、粘贴后保持展开</source>
        <translation>Keep folders open after move and paste</translation>
    </message>
    <message>
        <source>导入时检查重复</source>
        <translation>Check imports for duplicates</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>界面语言（重新启动后生效）：</source>
        <translation>Interface language (after a restart):</translation>
    </message>
    <message>
        <source>信息库设置</source>
        <translation>Library settings</translation>
    </message>
    <message>
        <source>信息库自动备份设置</source>
        <translation>Automatic backup of the library</translation>
    </message>
    <message>
        <source>注：设定为 0 分钟时，关闭自动保存功能！</source>
        <translation>Note: 0 minutes turns the automatic backup off!</translation>
    </message>
    <message>
        <source>自动备份时间间隔：</source>
        <translation>Backup interval:</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除时移入回收站</source>
        <translation>Move deleted documents to the trash</translation>
    </message>
    <message>
        <source>删除的文档在信息库保存后移入系统回收站，可以从回收站恢复</source>
        <translation>Deleted documents go to the system trash once the library is saved, and can be restored from there</translation>
    </message>
    <message>
        <source>大于 1 时，较早的备份以备份时间改名保留</source>
        <translation>Above 1, earlier backups are kept, renamed by their backup time</translation>
    </message>
    <message>
        <source>保留备份份数：</source>
        <translation>Backups to keep:</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>不另存</source>
        <translation>None</translation>
    </message>
    <message>
        <source>每份备份另存一份到这个文件夹（外接硬盘、网络文件夹）；文件夹不在时，下次备份时补上</source>
        <translation>Each backup is also copied into this folder (an external disk, a network folder); when the folder is not there, the copy is made at the next backup</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>另存一份备份到：</source>
        <translation>Also keep a copy of each backup in:</translation>
    </message>
    <message>
        <source>另存一份备份到</source>
        <translation>Also keep a copy of each backup in</translation>
    </message>
    <message>
        <source>不校验</source>
        <translation>never</translation>
    </message>
    <message>
        <source>定时备份每隔这些天在后台重新读取所有备份，找出硬盘上已经损坏的文件；下次备份重新复制这些文档</source>
        <translation>Every so many days the timed backup reads all backups again in the background to find files the disk damaged; the next backup copies those documents afresh</translation>
    </message>
    <message>
        <source>自动校验备份：每</source>
        <translation>Verify backups every</translation>
    </message>
    <message>
        <source>天</source>
        <translation>days</translation>
    </message>
    <message>
        <source>扫描件识别</source>
        <translation>Recognition of scans</translation>
    </message>
    <message>
        <source>识别扫描件和图片中的文字，以便按内容查找</source>
        <translation>Recognise the text of scans and pictures, to find them by what they say</translation>
    </message>
    <message>
        <source>识别的中文</source>
        <translation>Chinese recognised</translation>
    </message>
    <message>
        <source>简体中文和英文</source>
        <translation>Simplified Chinese and English</translation>
    </message>
    <message>
        <source>繁体中文和英文</source>
        <translation>Traditional Chinese and English</translation>
    </message>
    <message>
        <source>每个文档最多识别的页数</source>
        <translation>Pages recognised at most in each document</translation>
    </message>
    <message>
        <source>每个文档最多识别</source>
        <translation>Recognise at most</translation>
    </message>
    <message>
        <source>页</source>
        <translation>pages in each document</translation>
    </message>
</context>
<context>
    <name>TRestoreFrm</name>
    <message>
        <source>从备份恢复</source>
        <translation>Restore from backup</translation>
    </message>
    <message>
        <source>信息库“%1”的备份。所选的备份将恢复为一个新的信息库，原信息库不变。</source>
        <translation>Backups of the library &quot;%1&quot;. The chosen backup is restored as a new library; the library itself stays as it is.</translation>
    </message>
    <message>
        <source>备份时间</source>
        <translation>Backup time</translation>
    </message>
    <message>
        <source>文档数</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>校验(&amp;V)</source>
        <translation>&amp;Verify</translation>
    </message>
    <message>
        <source>重新读取所选备份的每个文件，检查它们与备份时是否一致</source>
        <translation>Reads every file of the chosen backup again and checks that it is as it was when backed up</translation>
    </message>
    <message>
        <source>%1 的备份有 %2 个文件已经损坏：
%3

恢复时这些文档的文件不可靠，请另选一份备份。</source>
        <translation>The backup of %1 has %2 damaged files:
%3

The files of these documents cannot be relied on when restored; please choose another backup.</translation>
    </message>
    <message>
        <source>%1 的备份完好：%2 个文档的文件与备份时一致。</source>
        <translation>The backup of %1 is whole: the files of %2 documents are as they were when backed up.</translation>
    </message>
    <message>
        <source>其中 %1 个文档由早期版本备份，只核对了文件大小。</source>
        <translation>%1 of them were backed up by an earlier version: only their sizes could be checked.</translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>数据文件夹</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>从其他文件夹恢复…</source>
        <translation>Restore from another folder…</translation>
    </message>
    <message>
        <source>列出另一个文件夹（外接硬盘等）中这个信息库的备份</source>
        <translation>Lists this library&apos;s backups in another folder (on an external disk, say)</translation>
    </message>
    <message>
        <source>从其他文件夹恢复信息库“%1”</source>
        <translation>Restore the library “%1” from another folder</translation>
    </message>
    <message>
        <source>文件夹 %1 中没有信息库“%2”的完整备份，请另选一个文件夹。</source>
        <translation>The folder %1 holds no complete backup of the library “%2”; choose another folder.</translation>
    </message>
</context>
<context>
    <name>TSysInfoFrm</name>
    <message>
        <source>（未知）</source>
        <translation>(unknown)</translation>
    </message>
    <message>
        <source>%1（共 %2）</source>
        <translation>%1 (of %2)</translation>
    </message>
    <message>
        <source>程序版本</source>
        <translation>Program version</translation>
    </message>
    <message>
        <source>卷匣 %1（%2）</source>
        <translation>Juanxia %1 (%2)</translation>
    </message>
    <message>
        <source>Qt 版本</source>
        <translation>Qt version</translation>
    </message>
    <message>
        <source>操作系统</source>
        <translation>Operating system</translation>
    </message>
    <message>
        <source>%1（%2 %3，%4）</source>
        <translation>%1 (%2 %3, %4)</translation>
    </message>
    <message>
        <source>定时备份文件夹</source>
        <translation>Timed backup folder</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>（未找到）</source>
        <translation>(not found)</translation>
    </message>
    <message>
        <source>信息库数量</source>
        <translation>Number of libraries</translation>
    </message>
    <message>
        <source>系统信息</source>
        <translation>System information</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>程序文件夹</source>
        <translation>Program folder</translation>
    </message>
    <message>
        <source>数据文件夹</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>信息库文件夹</source>
        <translation>Library folder</translation>
    </message>
    <message>
        <source>信息库备份文件夹</source>
        <translation>Library backup folder</translation>
    </message>
    <message>
        <source>导出文档文件夹</source>
        <translation>Export folder</translation>
    </message>
    <message>
        <source>设置文件</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>可用磁盘空间</source>
        <translation>Free disk space</translation>
    </message>
</context>
<context>
    <name>TTxtFrm</name>
    <message>
        <source>查找文件夹或文档（Ctrl+Shift+F）</source>
        <translation>Find (Ctrl+Shift+F)</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 项</source>
        <translation>
            <numerusform>Found %n item</numerusform>
            <numerusform>Found %n items</numerusform>
        </translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Word和Excel文档 (*.doc *.xls);;Word文档 (*.doc);;Excel文档 (*.xls)</source>
        <translation type="vanished">Word and Excel documents (*.doc *.xls);;Word documents (*.doc);;Excel documents (*.xls)</translation>
    </message>
    <message>
        <source>导入文件失败，请重新新增文档</source>
        <translation>Importing the file failed; please add the document again</translation>
    </message>
    <message>
        <source>拷贝文件出错！</source>
        <translation>Copying the file failed!</translation>
    </message>
    <message>
        <source>不是Office文档节点，Office打不开</source>
        <translation>Not an Office document; Office cannot open it</translation>
    </message>
    <message>
        <source>Office调用失败！</source>
        <translation>Could not start Office!</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>文档文件不存在，或已经损坏！</source>
        <translation>The document file does not exist, or it is damaged!</translation>
    </message>
    <message>
        <source>请输入要新增的Word文档名称</source>
        <translation>Name of the new Word document</translation>
    </message>
    <message>
        <source>请输入要新增的Excel文档名称</source>
        <translation>Name of the new Excel document</translation>
    </message>
    <message>
        <source>请输入要插入的Word文档名称</source>
        <translation>Name of the Word document to insert</translation>
    </message>
    <message>
        <source>导入文件失败，请重新插入空白 Word文档！</source>
        <translation>Creating the file failed; please insert the blank Word document again!</translation>
    </message>
    <message>
        <source>请输入要插入的Excel文档名称</source>
        <translation>Name of the Excel document to insert</translation>
    </message>
    <message>
        <source>导入文件失败，请重新插入空白 Excel文档！</source>
        <translation>Creating the file failed; please insert the blank Excel document again!</translation>
    </message>
    <message>
        <source>请您选择所要编辑的文档！</source>
        <translation>Please choose the document to edit!</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>插入文件夹</source>
        <translation>Insert folder</translation>
    </message>
    <message>
        <source>导入文档</source>
        <translation>Import documents</translation>
    </message>
    <message>
        <source>导入文档(新增)</source>
        <translation>Import document (append)</translation>
    </message>
    <message>
        <source>导入文档(插入)</source>
        <translation>Import document (insert)</translation>
    </message>
    <message>
        <source>批量导入文档</source>
        <translation>Batch import</translation>
    </message>
    <message>
        <source>导出文档</source>
        <translation>Export documents</translation>
    </message>
    <message>
        <source>导出当前文档</source>
        <translation>Export this document</translation>
    </message>
    <message>
        <source>导出当前文件夹下文档</source>
        <translation>Export the documents of this folder</translation>
    </message>
    <message>
        <source>导出当前所有文档</source>
        <translation>Export all documents</translation>
    </message>
    <message>
        <source>新建空文档</source>
        <translation>New blank document</translation>
    </message>
    <message>
        <source>新增空 Word 文档</source>
        <translation>New blank Word document</translation>
    </message>
    <message>
        <source>新增空 Excel 文档</source>
        <translation>New blank Excel document</translation>
    </message>
    <message>
        <source>插入空文档</source>
        <translation>Insert blank document</translation>
    </message>
    <message>
        <source>插入空 Word  文档</source>
        <translation>Insert blank Word document</translation>
    </message>
    <message>
        <source>插入空 Excel 文档</source>
        <translation>Insert blank Excel document</translation>
    </message>
    <message>
        <source>修改名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>编辑文档</source>
        <translation>Edit document</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>节点上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>节点下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>展开所有目录</source>
        <translation>Expand all folders</translation>
    </message>
    <message>
        <source>展开一级目录</source>
        <translation>Expand first level</translation>
    </message>
    <message>
        <source>折叠所有目录</source>
        <translation>Collapse all folders</translation>
    </message>
    <message>
        <source>打开附属信息库</source>
        <translation>Open attached library</translation>
    </message>
    <message>
        <source>关闭附属信息库</source>
        <translation>Close attached library</translation>
    </message>
    <message>
        <source>请输入文件夹名称</source>
        <translation>Name of the folder</translation>
    </message>
    <message>
        <source>删除文件出错！</source>
        <translation>Deleting the file failed!</translation>
    </message>
    <message>
        <source>请选择所要操作的结点!</source>
        <translation>Please choose an item first!</translation>
    </message>
    <message>
        <source>文件夹不能增加到文档下!</source>
        <translation>A folder cannot be added below a document!</translation>
    </message>
    <message>
        <source>根目录不允许插入文件夹！</source>
        <translation>No folder can be inserted before the root!</translation>
    </message>
    <message>
        <source>文件夹不能插入到文档下！</source>
        <translation>A folder cannot be inserted below a document!</translation>
    </message>
    <message>
        <source>根目录不允许修改！</source>
        <translation>The root cannot be renamed!</translation>
    </message>
    <message>
        <source>更名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>新名称</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>重命名文件失败！</source>
        <translation>Renaming the file failed!</translation>
    </message>
    <message>
        <source>根结点不充许删除！</source>
        <translation>The root cannot be deleted!</translation>
    </message>
    <message>
        <source>此操作将永久删除节点及相关联文档，不可恢复，请确认是否删除?</source>
        <translation type="vanished">This deletes the item and its documents for good; it cannot be undone. Delete?</translation>
    </message>
    <message>
        <source>信息库操作</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>可直接拖拉文件夹或者文档！</source>
        <translation>Folders and documents can be dragged!</translation>
    </message>
    <message>
        <source>双击打开即时帮助信息！</source>
        <translation>Double-click for help!</translation>
    </message>
    <message>
        <source>根节点，即信息库名称</source>
        <translation>The root: the library&apos;s name</translation>
    </message>
    <message>
        <source>文档位置：</source>
        <translation>Document: </translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>请选择所要操作的结点！</source>
        <translation>Please choose an item first!</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
    <message>
        <source>对不起!根目录不允许复制!</source>
        <translation>Sorry! The root cannot be copied!</translation>
    </message>
    <message>
        <source>请选择要粘贴的文件夹！!</source>
        <translation>Please select the folder to paste into!</translation>
    </message>
    <message>
        <source>青岚提示</source>
        <translation>Qinglan notice</translation>
    </message>
    <message>
        <source>跟节点不允许操作</source>
        <translation>The root cannot be changed</translation>
    </message>
    <message>
        <source>目录不能拖动到自己的子目录下 !

请重新选择拖动位置 !</source>
        <translation>A folder cannot be dragged into its own subfolder!

Please choose another place!</translation>
    </message>
    <message>
        <source>拖放位置发生异常,请重新选择拖放位置</source>
        <translation>Something went wrong at the drop place; please choose another place</translation>
    </message>
    <message>
        <source>正在导入文档...</source>
        <translation>Importing documents...</translation>
    </message>
    <message>
        <source>%1 个不是 Word(*.doc) 或 Excel(*.xls) 文档</source>
        <translation type="vanished">%1 are not Word (*.doc) or Excel (*.xls) documents</translation>
    </message>
    <message>
        <source>%1 个文件的名称不能作为文档名称</source>
        <translation type="vanished">%1 have a name that cannot be a document name</translation>
    </message>
    <message>
        <source>%1 个文件拷贝出错</source>
        <translation type="vanished">%1 could not be copied</translation>
    </message>
    <message>
        <source>有 %1 个文件没有导入：
</source>
        <translation type="vanished">%1 files were not imported:
</translation>
    </message>
    <message>
        <source>附属信息库台帐无法打开！</source>
        <translation>The attached library ledger cannot be opened!</translation>
    </message>
    <message>
        <source>打开附属信息库后，可以直接拖拉附属信息库中的文件夹或者文档到主窗体的信息库中！（相当于复制功能）<byte value="xd"/>
<byte value="xd"/>
主窗体信息库中也可直接拖拉文件夹或者文档到所要放置的位置！（相当于剪切功能）</source>
        <translation>With an attached library open, you can drag its folders and documents into the library of the main window! (This copies them.)

In the library of the main window you can also drag folders and documents to where they belong! (This moves them.)</translation>
    </message>
    <message>
        <source>检查信息库</source>
        <translation>Check library</translation>
    </message>
    <message>
        <source>无法建立文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>%1 个文档未能复制，如 %2</source>
        <translation>%1 documents could not be copied, such as %2</translation>
    </message>
    <message>
        <source>已备份 </source>
        <translation>Backed up </translation>
    </message>
    <message>
        <source>定时备份失败：</source>
        <translation>Timed backup failed: </translation>
    </message>
    <message>
        <source>请选择您所要导出的文档！</source>
        <translation>Please select the document to export!</translation>
    </message>
    <message>
        <source>呵呵！这不是文档，请选择您要导出的文档！</source>
        <translation>That is not a document; please select the document to export!</translation>
    </message>
    <message>
        <source>Word文档 (*.doc)</source>
        <translation type="vanished">Word documents (*.doc)</translation>
    </message>
    <message>
        <source>Excel文档 (*.xls)</source>
        <translation type="vanished">Excel documents (*.xls)</translation>
    </message>
    <message>
        <source>

已经存在！

要替换它吗？</source>
        <translation>

exists already!

Replace it?</translation>
    </message>
    <message>
        <source>导出文档失败！</source>
        <translation>Exporting the document failed!</translation>
    </message>
    <message>
        <source>对不起！您选择的是文档，请您重新选择所要导出的文件夹！</source>
        <translation>Sorry! You selected a document; please select the folder to export!</translation>
    </message>
    <message>
        <source>已登记 %1 个文件。以下文件不是 Word 或 Excel 文档，或无法改名，没有登记：
%2</source>
        <translation type="vanished">%1 files registered. These files are not Word or Excel documents, or could not be renamed, and were not registered:
%2</translation>
    </message>
    <message>
        <source>将删除 %1 个文件缺失的文档记录，是否继续？</source>
        <translation>The records of %1 documents whose file is missing will be removed. Go on?</translation>
    </message>
    <message>
        <source>为“%1”选择文件</source>
        <translation>Choose a file for &quot;%1&quot;</translation>
    </message>
    <message>
        <source>所选文件不是 Excel 文档！</source>
        <translation type="vanished">The chosen file is not an Excel document!</translation>
    </message>
    <message>
        <source>所选文件不是 Word 文档！</source>
        <translation type="vanished">The chosen file is not a Word document!</translation>
    </message>
    <message>
        <source>信息库的文档编号已经用完，不能再增加文档！</source>
        <translation>The library has used up its document numbers; no more documents can be added!</translation>
    </message>
    <message>
        <source>文件夹的层次太深，不能再往下增加！</source>
        <translation>The folders are nested too deeply; nothing more can be added below!</translation>
    </message>
    <message>
        <source>信息库保存失败！</source>
        <translation>Saving the library failed!</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>查找文档的名称或内容</source>
        <translation>Find documents by name or by contents</translation>
    </message>
    <message>
        <source>索引未完成</source>
        <translation>Index not complete</translation>
    </message>
    <message>
        <source>正在建立索引 %1/%2</source>
        <translation>Indexing %1/%2</translation>
    </message>
    <message>
        <source>预览窗格(&amp;P)</source>
        <translation>&amp;Preview pane</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>无法读取文档内容</source>
        <translation>The document&apos;s contents cannot be read</translation>
    </message>
    <message>
        <source>正在建立索引，请稍候……</source>
        <translation>Indexing, please wait…</translation>
    </message>
    <message>
        <source>……等 %1 个文件</source>
        <translation>... %1 files in all</translation>
    </message>
    <message>
        <source>上次使用本信息库时程序没有正常结束。文档文件夹中有 %1 个文件没有登记在信息库中（多半是当时导入或粘贴的文档）：
%2

选“是”把它们登记到“未登记文档”文件夹，选“否”删除它们，选“取消”暂不处理（以后可用“检查信息库”处理）。</source>
        <translation>The program did not end properly the last time this library was used. The document folder holds %1 files that the library does not list (most likely documents imported or pasted then):
%2

Choose &quot;Yes&quot; to register them in a folder &quot;Unregistered documents&quot;, &quot;No&quot; to delete them, or &quot;Cancel&quot; to leave them for now (&quot;Check library&quot; can deal with them later).</translation>
    </message>
    <message>
        <source>以下文件无法删除：
%1</source>
        <translation>These files could not be deleted:
%1</translation>
    </message>
    <message>
        <source>拷贝文件出错！下列 %1 个文档的文件没有拷贝：
</source>
        <translation>Copying files failed! The files of these %1 documents were not copied:
</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>批量导入</source>
        <translation>Batch import</translation>
    </message>
    <message>
        <source>新增空文档</source>
        <translation>New blank document</translation>
    </message>
    <message>
        <source>拖动</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>从附属信息库拖入</source>
        <translation>Drag from attached library</translation>
    </message>
    <message>
        <source>拖入文件</source>
        <translation>Drop files</translation>
    </message>
    <message>
        <source>登记未登记文件</source>
        <translation>Register unregistered files</translation>
    </message>
    <message>
        <source>删除文件缺失的记录</source>
        <translation>Remove records with missing files</translation>
    </message>
    <message>
        <source>重新关联文档</source>
        <translation>Relink document</translation>
    </message>
    <message>
        <source>撤销 %1</source>
        <translation>Undo %1</translation>
    </message>
    <message>
        <source>重做 %1</source>
        <translation>Redo %1</translation>
    </message>
    <message>
        <source>已登记 %1 个文件。以下文件不是信息库能保存的文档，或无法改名，没有登记：
%2</source>
        <translation type="vanished">%1 files registered. The following files are of no kind a library keeps, or could not be renamed, and were not registered:
%2</translation>
    </message>
    <message>
        <source>所选文件不是%1！</source>
        <translation>The chosen file is no %1!</translation>
    </message>
    <message>
        <source>%1 个不是信息库能保存的文档</source>
        <translation type="vanished">%1 of no kind a library keeps</translation>
    </message>
    <message>
        <source>新建 Word 文档 (.docx)</source>
        <translation>New Word document (.docx)</translation>
    </message>
    <message>
        <source>此操作将删除节点，相关联文档将移入回收站，请确认是否删除?</source>
        <translation type="vanished">This deletes the item; its documents go to the trash. Delete it?</translation>
    </message>
    <message>
        <source>文档名称太长，请使用较短的名称！</source>
        <translation>The document name is too long; please use a shorter name!</translation>
    </message>
    <message>
        <source>新建 Excel 工作簿 (.xlsx)</source>
        <translation>New Excel workbook (.xlsx)</translation>
    </message>
    <message>
        <source>该文档还没有建立索引</source>
        <translation>This document is not indexed yet</translation>
    </message>
    <message>
        <source>无法建立索引：%1</source>
        <translation>Cannot build the index: %1</translation>
    </message>
    <message>
        <source>另一个程序正在写入索引</source>
        <translation>another program is writing it</translation>
    </message>
    <message>
        <source>：</source>
        <translation type="vanished">: </translation>
    </message>
    <message>
        <source>、</source>
        <translation type="vanished">, </translation>
    </message>
    <message>
        <source> 等</source>
        <translation type="vanished">, …</translation>
    </message>
    <message>
        <source>%1 个隐藏的文件夹，其中的文件没有导入</source>
        <translation type="vanished">%1 hidden folders, whose files were not imported</translation>
    </message>
    <message>
        <source>%1 个文件的名称不是本系统的编码（UTF-8），请改名后再导入</source>
        <translation type="vanished">%1 files whose names are not in this system&apos;s encoding (UTF-8); rename them to import them</translation>
    </message>
    <message>
        <source>未登记文档</source>
        <comment>the folder of adopted files</comment>
        <translation>Unregistered documents</translation>
    </message>
    <message>
        <source>按内容查找的结果</source>
        <translation>Documents found by their contents</translation>
    </message>
    <message>
        <source>没有找到含“%1”的文档。

试试更少或别的词，或在查找框旁改选“名称”，按文档的名称查找。</source>
        <translation>No document contains “%1”.

Try fewer or other words, or choose “Name” beside the find line to find documents by their names.</translation>
    </message>
    <message>
        <source>索引还没有建完，建完后结果会更全。</source>
        <translation>The index is not complete yet; once it is, more may be found.</translation>
    </message>
    <message>
        <source>没有名称含“%1”的文件夹或文档。

试试更短的词，或在查找框旁改选“内容”，按文档里的文字查找。</source>
        <translation>No folder or document has “%1” in its name.

Try a shorter word, or choose “Contents” beside the find line to find documents by what they say.</translation>
    </message>
    <message>
        <source>移到右侧</source>
        <translation>Move to the side</translation>
    </message>
    <message>
        <source>移到下方</source>
        <translation>Move below</translation>
    </message>
    <message>
        <source>把查找结果放到信息库树的右侧</source>
        <translation>Show the results beside the library tree</translation>
    </message>
    <message>
        <source>把查找结果放到窗口下方，横跨整个窗口</source>
        <translation>Show the results below, across the whole window</translation>
    </message>
    <message>
        <source>附属信息库：把其中的文件夹或文档拖到左边，即复制到本信息库</source>
        <translation>Attached library: drag its folders or documents to the left to copy them into this library</translation>
    </message>
    <message>
        <source>已备份 %1，%2 个文档的文件缺失</source>
        <translation>Backed up %1; the files of %2 documents are missing</translation>
    </message>
    <message>
        <source>查找范围</source>
        <translation>Find in</translation>
    </message>
    <message>
        <source>查找结果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>内容符合的文档：Enter 打开，Esc 回到信息库目录</source>
        <translation>Documents whose contents match: Enter opens one, Esc goes back to the library tree</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>清除查找内容</source>
        <translation>Clear the find line</translation>
    </message>
    <message>
        <source>预览窗格</source>
        <translation>Preview pane</translation>
    </message>
    <message>
        <source>所选文档的文字；F3 下一处，Shift+F3 上一处</source>
        <translation>The selected document&apos;s text; F3 goes to the next place found, Shift+F3 to the previous</translation>
    </message>
    <message>
        <source>上一处</source>
        <translation>Previous place</translation>
    </message>
    <message>
        <source>下一处</source>
        <translation>Next place</translation>
    </message>
    <message>
        <source>第 %1 处，共 %2 处</source>
        <translation>place %1 of %2</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>所选文件夹或文档在信息库中的位置</source>
        <translation>Where the selected folder or document is kept</translation>
    </message>
    <message>
        <source>信息库目录</source>
        <translation>Library tree</translation>
    </message>
    <message>
        <source>信息库的文件夹和文档：Enter 打开，F2 修改名称，Delete 删除</source>
        <translation>The library&apos;s folders and documents: Enter opens, F2 renames, Delete deletes</translation>
    </message>
    <message>
        <source>附属信息库目录</source>
        <translation>Attached library tree</translation>
    </message>
    <message>
        <source>附属信息库的文件夹和文档，可拖入信息库目录</source>
        <translation>The attached library&apos;s folders and documents; drag them into the library tree to copy them</translation>
    </message>
    <message>
        <source>信息库</source>
        <translation>library</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>文件夹，%n 项</source>
        <translation>
            <numerusform>folder, %n item</numerusform>
            <numerusform>folder, %n items</numerusform>
        </translation>
    </message>
    <message>
        <source>已导出文档到：
%1</source>
        <translation>The document was exported to:
%1</translation>
    </message>
    <message>
        <source>有 %1 个文件没有登记：</source>
        <translation>%1 files were not registered:</translation>
    </message>
    <message>
        <source>不是信息库能保存的文档</source>
        <translation>of no kind a library keeps</translation>
    </message>
    <message>
        <source>无法改名</source>
        <translation>could not be renamed</translation>
    </message>
    <message>
        <source>已登记 %1 个文件，放在“未登记文档”文件夹中。</source>
        <translation>%1 files registered, in the folder &quot;未登记文档&quot; (unregistered documents).</translation>
    </message>
    <message>
        <source>已登记 0 个文件。</source>
        <translation>No file registered.</translation>
    </message>
    <message>
        <source>已删除 %1 个文件缺失的文档记录。</source>
        <translation>The records of %1 documents whose file is missing were removed.</translation>
    </message>
    <message>
        <source>文档的文件不存在：
%1</source>
        <translation>The document&apos;s file does not exist:
%1</translation>
    </message>
    <message>
        <source>没有读取文档文件的权限：
%1</source>
        <translation>You may not read the document&apos;s file:
%1</translation>
    </message>
    <message>
        <source>系统中没有能打开%1文件的程序，或该程序未能启动。</source>
        <translation>No application on this system opens %1 files, or it could not be started.</translation>
    </message>
    <message>
        <source>要在文件管理器中打开文档所在的文件夹吗？</source>
        <translation>Show the document&apos;s folder in the file manager?</translation>
    </message>
    <message>
        <source>无法打开文件夹：
%1</source>
        <translation>Cannot open the folder:
%1</translation>
    </message>
    <message>
        <source>此操作将删除文档“%1”，其文件将移入回收站，请确认是否删除?</source>
        <translation>This deletes the document &quot;%1&quot;; its file goes to the trash. Delete it?</translation>
    </message>
    <message>
        <source>此操作将永久删除文档“%1”，不可恢复，请确认是否删除?</source>
        <translation>This deletes the document &quot;%1&quot; for good; it cannot be undone. Delete it?</translation>
    </message>
    <message>
        <source>此操作将删除文件夹“%1”（其中没有文档），请确认是否删除?</source>
        <translation>This deletes the folder &quot;%1&quot; (it holds no documents). Delete it?</translation>
    </message>
    <message>
        <source>此操作将删除文件夹“%1”及其中的 %2 个文档，文档将移入回收站，请确认是否删除?</source>
        <translation>This deletes the folder &quot;%1&quot; and the %2 documents in it; their files go to the trash. Delete it?</translation>
    </message>
    <message>
        <source>此操作将永久删除文件夹“%1”及其中的 %2 个文档，不可恢复，请确认是否删除?</source>
        <translation>This deletes the folder &quot;%1&quot; and the %2 documents in it for good; it cannot be undone. Delete it?</translation>
    </message>
    <message>
        <source>；第二份备份等待 %1 可用</source>
        <translation>; the second copy waits for %1</translation>
    </message>
    <message>
        <source>；第二份备份未能完成：%1</source>
        <translation>; the second copy was not made: %1</translation>
    </message>
    <message>
        <source>；%1 不支持硬链接，第二份备份复制全部文件</source>
        <translation>; %1 takes no hard links: the second copy copies every file</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>删除选中的 %1 项（共 %2 个文档）？相关联文档将移入回收站。</source>
        <translation>Delete the %1 selected items (%2 documents in all)? Their files go to the trash.</translation>
    </message>
    <message>
        <source>删除选中的 %1 项（共 %2 个文档）？相关联文档将永久删除，不可恢复。</source>
        <translation>Delete the %1 selected items (%2 documents in all)? Their files are deleted for good and cannot be recovered.</translation>
    </message>
    <message>
        <source>对不起!根目录不允许剪切!</source>
        <translation>Sorry! The root cannot be cut!</translation>
    </message>
    <message>
        <source>不能粘贴到剪切的文件夹或文档自身之中！</source>
        <translation>Cannot paste into a folder or document that was cut!</translation>
    </message>
    <message>
        <source>导出选中的文档</source>
        <translation>Export the selected documents</translation>
    </message>
    <message>
        <source>结果可能不全：含这些字词的文档太多，只核对了其中 %1 个。再加一个文档里的词（用空格隔开）可以缩小范围。</source>
        <translation>The results may be incomplete: too many documents hold these words, and only %1 of them were checked. Add another word the document holds (separated by a space) to narrow the search.</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 项，可能不全</source>
        <translation>
            <numerusform>Found %n item, maybe not all</numerusform>
            <numerusform>Found %n items, maybe not all</numerusform>
        </translation>
    </message>
    <message>
        <source>；已校验 %1 份备份</source>
        <translation>; %1 backups verified</translation>
    </message>
    <message>
        <source>校验发现 %1 份备份有损坏的文件（%2），下次备份重新复制这些文档</source>
        <translation>Verification found damaged files in %1 backups (%2); the next backup copies those documents afresh</translation>
    </message>
    <message>
        <source>识别文字</source>
        <translation>Recognised text</translation>
    </message>
    <message>
        <source>停止识别</source>
        <translation>Stop recognising</translation>
    </message>
    <message>
        <source>正在识别扫描件 %1/%2</source>
        <translation>Recognising scans %1/%2</translation>
    </message>
    <message>
        <source>— 第 %1 页 —</source>
        <translation>— Page %1 —</translation>
    </message>
</context>
<context>
    <name>LibraryEditor</name>
    <message>
        <source>“%1”有两个同名的结点，无法确定是哪一个</source>
        <translation>Two nodes are named “%1”: which one is meant cannot be told</translation>
    </message>
    <message>
        <source>“%1”是文档，不是文件夹</source>
        <translation>“%1” is a document, not a folder</translation>
    </message>
</context>
<context>
    <name>UndoStack</name>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>修改名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>关联文档</source>
        <translation>Relink document</translation>
    </message>
    <message>
        <source>登记文档</source>
        <translation>Register document</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation> “%1”</translation>
    </message>
    <message>
        <source> (%1 个文档)</source>
        <translation> (%1 documents)</translation>
    </message>
    <message>
        <source>撤销记录与信息库对不上，已清除撤销记录，无法再撤销或重做。</source>
        <translation>The undo history no longer matches the library; it was cleared and nothing more can be undone or redone.</translation>
    </message>
    <message>
        <source>无法移动文件“%1”，撤销或重做没有进行。</source>
        <translation>Cannot move the file “%1”; nothing was undone or redone.</translation>
    </message>
    <message>
        <source>此操作将删除节点，相关联文档将移入回收站，请确认是否删除?</source>
        <translation type="vanished">This deletes the node; its documents go to the trash. Delete it?</translation>
    </message>
    <message>
        <source>文档名称太长，请使用较短的名称！</source>
        <translation type="vanished">The document name is too long; please use a shorter name!</translation>
    </message>
</context>
<context>
    <name>WidgetPrompter</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>是</source>
        <translation type="vanished">Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation type="vanished">No</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>全部是(&amp;A)</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>全部否(&amp;L)</source>
        <translation>No to A&amp;ll</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>卷匣已经在这个文件夹上运行，但没有响应。请关闭它后再启动。</source>
        <translation>Juanxia is already running on this folder but does not answer. Please close it, then start again.</translation>
    </message>
    <message>
        <source>Orra 提示</source>
        <translation>Orra notice</translation>
    </message>
</context>
</TS>
