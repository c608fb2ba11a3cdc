#!/usr/bin/env bash
# Writes a corpus of real office documents, made by LibreOffice from the texts below, into OUT:
# 55 documents in .doc, .docx, .odt, .pdf, .xls, .xlsx and .ppt files, in folders as a user
# keeps them. Their text is Chinese (simplified) with a Western line: some words are shared by
# many documents (合同, 付款, 北京, 培训...), some belong to one document only (电梯, 厦门,
# 指纹...), and some documents hold the same text in several kinds, or share a name with a
# document of another kind. One document of each kind holds traditional characters, a
# character beyond the 16-bit range, full-width letters, Japanese, Korean and accented Western
# letters, and three have a name outside every 8-bit code page; some are long (400
# paragraphs, 3000 rows). scripts/windows-search-check.sh and its queries use it.
#
#   bash scripts/make-office-corpus.sh OUT
#
# Needs soffice (apt-get install libreoffice-writer-nogui libreoffice-calc-nogui
# libreoffice-impress-nogui) and a Chinese font for the PDF files (fonts-wqy-microhei). The
# texts, names and folders are the same on every run; LibreOffice writes its own dates into
# the files, so the bytes are not.
set -euo pipefail
. "$(dirname "$0")/../tests/data/slide.sh"
if [ $# -ne 1 ]; then
    echo "usage: bash scripts/make-office-corpus.sh OUT" >&2
    exit 2
fi
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"

# Each input lies in in/<kind> under a stem that holds its folder ("合同~租赁合同"), so that
# one soffice call converts every file of a kind and two documents of one name never meet.
stem() { # folder/name
    printf '%s' "${1//\//\~}"
}

# Word processor documents: kinds|folder/name|Chinese paragraph|Western paragraph
while IFS='|' read -r kinds path chinese western; do
    for kind in $kinds; do
        mkdir -p "$work/in/$kind"
        printf '%s\n%s\n' "$chinese" "$western" > "$work/in/$kind/$(stem "$path").txt"
    done
done <<'TEXTS'
doc pdf|合同/采购合同|甲方向乙方采购电梯两部，合同总价按约定分三期付款，验收合格后支付尾款。|The buyer orders two elevators; payment in three instalments after acceptance.
doc pdf|合同/租赁合同|出租方将位于上海的办公室出租给承租方，租期三年，押金两个月。|Office lease in Shanghai for three years.
docx|合同/服务合同|乙方为甲方提供服务器维护服务，响应时间不超过四小时，质量保证一年。|Server maintenance with a four hour response; warranty of one year.
doc docx|合同/保密协议|双方对项目资料负有保密义务，未经许可不得向第三方披露。|Confidentiality agreement for the project documents.
pdf|合同/补充协议|经双方协商，原合同付款期限延长三十天，其余条款不变。|The supplement extends the payment term by thirty days.
doc odt|报告/年度总结|本年度公司在北京和杭州新设两个办事处，客户数量增长百分之二十。|Annual summary: new offices in Beijing and Hangzhou.
docx pdf|报告/市场调研|调研覆盖成都、西安、昆明三个城市，消费者最关心产品质量和售后服务。|Market survey across three cities about quality and service.
doc|报告/安全检查|消防通道畅通，灭火器在有效期内，配电室门锁需要更换。|The fire safety inspection found a broken lock.
pdf|报告/Quarterly Report|第三季度营业收入稳步增长，成本控制良好。|The Quarterly Report shows steady revenue growth.
odt|报告/环境监测|长江沿岸设有十二个水质监测点，总体达标。|Water quality monitoring along the river.
doc|会议/董事会纪要|董事会审议通过了年度预算和新项目立项，会议由董事长主持。|Board minutes: the budget is approved.
docx|会议/周例会|周例会讨论了验收进度、客户投诉和打印机采购。|Weekly meeting on acceptance, complaints and the printer purchase.
doc pdf|会议/座谈会|在厦门召开客户座谈会，收集客户对新产品的意见。|Customer forum held in Xiamen.
docx|培训/新员工培训|新员工培训包括公司制度、信息安全和办公软件。|Onboarding training covers information security.
doc|培训/消防演练|每年组织两次消防演练，全体员工参加。|A fire drill twice a year for all staff.
pdf|培训/课程安排|培训课程安排在周三下午，地点在青岛分公司会议室。|Training courses on Wednesday afternoons in Qingdao.
doc docx odt|通知/放假通知|国庆节放假七天，请各部门提前安排值班。|Holiday notice: seven days for National Day.
docx|通知/Notice of Relocation|办公室下月搬迁到新大楼，地址在北京朝阳区。|The office moves to a new building next month.
pdf|通知/停电通知|因线路检修，本周六上午停电四小时。|Power outage on Saturday morning for line repairs.
doc|通知/English Letter|感谢订购。|Dear customer, thank you for your order of printers and servers. We confirm delivery before the end of March.
doc pdf|其他/Résumé 한글 𠮷 (副本)|个人简历：熟悉财务软件和合同管理。|Curriculum vitae of an accountant.
doc docx odt pdf|其他/多语种|繁體字 臺灣 資料，𠮷野家，①②③，ＡＢＣ全角，ひらがな カタカナ，한국어。|Müller café naïve Ångström façade.
TEXTS

# Workbooks: kinds|folder/name|rows, parted by ";", of cells parted by ","
while IFS='|' read -r kinds path rows; do
    for kind in $kinds; do
        mkdir -p "$work/in/$kind"
        printf '%s\n' "${rows//;/$'\n'}" > "$work/in/$kind/$(stem "$path").csv"
    done
done <<'SHEETS'
xls xlsx|财务/预算表|项目,预算,城市;电梯采购,850000,北京;服务器维护,120000,上海;培训费用,30000,青岛;Total budget,1000000,approved
xls|财务/报销单|姓名,事由,金额;王明,出差成都,2350.5;李华,购买打印机,1899;Travel expenses,4249.5,
xlsx|财务/应收账款|客户,金额,到期日;华北建设,560000,2025-06-30;南方物流,78000,2025-07-15;Accounts receivable,638000,
xls|财务/固定资产|资产,数量,位置,购置日期;空调,24,杭州,2023-04-18;桌椅,120,西安,2022-11-02;Fixed assets register,,,
xlsx|人事/员工名单|姓名,部门,城市;张伟,销售部,北京;刘洋,技术部,兰州;Staff list,,
xls xlsx|人事/考勤|月份,出勤天数;一月,21;二月,18;Attendance summary,
xlsx|报告/市场调研|城市,样本数;成都,300;西安,250;昆明,200;Survey sample sizes,
xls|其他/Résumé 한글 𠮷 (副本)|技能,年限;财务软件,5;Accounting software,5
xls xlsx|其他/多语种|繁體字,臺灣;𠮷野家,①②③;ＡＢＣ全角,ひらがな カタカナ;한국어,Müller café naïve
SHEETS

# Presentations, one slide each, with the speaker's notes: folder/name|slide text|notes
mkdir -p "$work/in/ppt"
while IFS='|' read -r path slide notes; do
    writeSlide "$work/in/ppt/$(stem "$path").fodp" "$slide" "$notes"
done <<'SLIDES'
会议/产品发布|新产品发布会：智能门锁，支持指纹和密码。Product launch of a smart door lock.|发布会在上海举行。The launch is held in Shanghai.
培训/信息安全|信息安全培训：密码管理和钓鱼邮件识别。Phishing awareness.|演讲者提醒学员签到。Remind everyone to sign in.
其他/多语种|繁體字 臺灣 𠮷野家 ①②③ ＡＢＣ全角 ひらがな 한국어。Müller café.|Ångström façade.
报告/年度总结|年度总结：客户增长百分之二十，北京办事处开业。Annual summary slides.|感谢全体员工。Thanks to all staff.
SLIDES

# Long documents, pages of paragraphs and thousands of rows, each its own, and a last one after
# them all: the text of the whole file is read.
for kind in doc docx pdf; do
    for ((i = 1; i <= 400; i++)); do
        printf '第%d条：甲方与乙方就第%d批货物的交付、检验和付款达成一致。Clause %d on delivery.\n' \
            "$i" "$i" "$i"
    done >"$work/in/$kind/$(stem 合同/长篇合同).txt"
    printf '附则终了，本合同一式两份。Closing appendix.\n' >>"$work/in/$kind/$(stem 合同/长篇合同).txt"
done
for kind in xls xlsx; do
    for ((i = 1; i <= 3000; i++)); do
        printf '货物%d号,%d,第%d仓库\n' "$i" "$((i * 7 % 1000))" "$((i % 40))"
    done >"$work/in/$kind/$(stem 财务/库存盘点).csv"
    printf '盘点结束,Stocktaking end,\n' >>"$work/in/$kind/$(stem 财务/库存盘点).csv"
done

# One soffice call per kind: kind, input filter, output filter.
convert() {
    soffice "$profile" --headless --infilter="$2" --convert-to "$1:$3" --outdir "$work/out/$1" \
        "$work/in/$1"/* >/dev/null 2>>"$work/soffice.log"
}
convert doc "Text (encoded):UTF8" "MS Word 97"
convert docx "Text (encoded):UTF8" "MS Word 2007 XML"
convert odt "Text (encoded):UTF8" "writer8"
convert pdf "Text (encoded):UTF8" "writer_pdf_Export"
convert xls "CSV:44,34,76" "MS Excel 97"
convert xlsx "CSV:44,34,76" "Calc MS Excel 2007 XML"
convert ppt "OpenDocument Presentation Flat XML" "MS PowerPoint 97"

made=0
for file in "$work"/out/*/*; do
    name=$(basename "$file")
    target="$out/${name//\~//}"
    mkdir -p "$(dirname "$target")"
    mv "$file" "$target"
    made=$((made + 1))
done
expected=$(find "$work/in" -type f | wc -l)
if [ "$made" -ne "$expected" ]; then
    cat "$work/soffice.log" >&2
    echo "make-office-corpus: soffice made $made of $expected documents" >&2
    exit 1
fi
echo "$made documents in $out"
