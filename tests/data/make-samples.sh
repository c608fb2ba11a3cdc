#!/usr/bin/env bash
# Makes the small real documents of the search tests with the office suite
# (apt-get install libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui).
# Each holds the words "卷匣样本", a Chinese line of its own and a Western line of its own;
# the search tests' table of queries relies on these texts.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"

text() { # name, text
    printf '%s\n' "$2" > "$work/$1.txt"
}
convert() { # filter, input, output extension
    soffice "$profile" --headless --infilter="$1" --convert-to "$3" --outdir "$work/out" "$2" >/dev/null
}

text doc  "卷匣样本 旧版文档 华北 平原。Growth of the plain."
text docx "卷匣样本 中华人民共和国 成立 于 北京。The Quarterly Report shows growth."
text odt  "卷匣样本 人民 公园 散步。Quarterly meeting notes."
text pdf  "卷匣样本 长江 流域 水文。River basin hydrology report."
text edited "卷匣样本 修改 之后 长城 城墙。Revised after editing."
text rare "卷匣样本 生僻字 𪚥 𠮷 人名 合同。Names written with characters beyond sixteen bits."
convert "Text (encoded):UTF8" "$work/doc.txt" doc
convert "Text (encoded):UTF8" "$work/docx.txt" docx
convert "Text (encoded):UTF8" "$work/odt.txt" odt
convert "Text (encoded):UTF8" "$work/pdf.txt" pdf
convert "Text (encoded):UTF8" "$work/edited.txt" doc
convert "Text (encoded):UTF8" "$work/rare.txt" doc
cp "$work/out/doc.doc" sample.doc
cp "$work/out/docx.docx" sample.docx
cp "$work/out/odt.odt" sample.odt
cp "$work/out/pdf.pdf" sample.pdf
cp "$work/out/edited.doc" edited.doc
cp "$work/out/rare.doc" sample-rare.doc

sheet() { # name, chinese, western
    printf '卷匣样本,%s\n%s,1\n' "$2" "$3" > "$work/$1.csv"
}
sheet xls  "旧版表格 成本 利润" "Cost and profit table"
sheet xlsx "北京 天气 晴朗" "Weather report for Monday"
sheet ods  "库存 清单" "Inventory list of widgets"
for k in xls xlsx ods; do
    convert "CSV:44,34,76" "$work/$k.csv" "$k"
    cp "$work/out/$k.$k" "sample.$k"
done

# Figures and dates in cells, and strings with 一 (U+4E00), a character whose low byte is zero:
# the search must find the amount, the date as the sheet shows it and the whole string.
cat > "$work/figures.csv" <<'CSV'
卷匣样本,第一季度 销售 统计
合同金额,12345.67
签订日期,2024-03-05
到期时间,2024-03-05 14:30
Quarterly total,一二三
CSV
for k in xls xlsx; do
    convert "CSV:44,34,76" "$work/figures.csv" "$k"
    cp "$work/out/figures.$k" "sample-figures.$k"
done

. ./slide.sh
slides() { # name, text[, the slide's notes]
    writeSlide "$work/$1.fodp" "$2" "${3:-}"
}
slides pptx "卷匣样本 产品 发布会。Product launch keynote."
slides odp  "卷匣样本 培训 课程。Training course outline."
for k in pptx odp; do
    convert "OpenDocument Presentation Flat XML" "$work/$k.fodp" "$k"
    cp "$work/out/$k.$k" "sample.$k"
done
# PowerPoint 97-2003, with the slide's notes. WPS Presentation's .dps is the same format in the
# same container, so the .dps sample is the same file under its own name.
slides ppt "卷匣样本 幻灯片 灯会 展览。Lantern festival slideshow." \
    "演讲者 备注 提纲。Speaker reminders about tickets."
convert "OpenDocument Presentation Flat XML" "$work/ppt.fodp" ppt
cp "$work/out/ppt.ppt" sample.ppt
cp sample.ppt sample.dps

printf '%s\n' "卷匣样本 纯文本 上海 港口。Plain text sample about the harbour." > sample.txt
printf '%s\n' "卷匣样本 国标编码 杭州 西湖。Encoded text about the lake." | iconv -f UTF-8 -t GBK > sample-gbk.txt

# A Chinese paragraph longer than a line: the PDF wraps it inside the word 习惯, which the
# search must still find.
printf '%s%s\n' "合同双方应当按照约定全面履行自己的义务，当事人应当遵循诚实信用原则，根据合同的性质、目的和交易习惯履行通知、协助、保密等义务。" \
    "合同双方应当按照约定全面履行自己的义务，当事人应当遵循诚实信用原则，根据合同的性质、目的和交易习惯履行通知、协助、保密等义务。" \
    > "$work/wrapped.txt"
convert "Text (encoded):UTF8" "$work/wrapped.txt" pdf
cp "$work/out/wrapped.pdf" sample-wrapped.pdf
