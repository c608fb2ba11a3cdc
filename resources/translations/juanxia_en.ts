<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>以下文件与信息库中已有的文档内容相同：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    已有：%1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    另有 %1 个</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>另有 %1 个文件内容重复。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仍然导入这些文件吗？选“否”则跳过它们。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOperateSetFrm</name>
    <message>
        <source>操作习惯</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>移动、粘贴后保持展开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入时检查重复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言（重新启动后生效）：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTxtFrm</name>
    <message>
        <source>查找文件夹或文档（Ctrl+Shift+F）</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 项</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
