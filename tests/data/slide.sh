# Sourced by the scripts that make presentations with the office suite: writeSlide FILE TEXT
# [NOTES] writes a flat presentation (.fodp) of one slide holding TEXT, with NOTES as the
# speaker's notes when given.
writeSlide() {
    local notes=""
    if [ -n "${3:-}" ]; then
        notes="<presentation:notes><draw:frame presentation:class=\"notes\" svg:x=\"2cm\"
 svg:y=\"14cm\" svg:width=\"17cm\" svg:height=\"10cm\"><draw:text-box><text:p>$3</text:p>
 </draw:text-box></draw:frame></presentation:notes>"
    fi
    cat >"$1" <<FODP
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="p1">
  <draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="5cm"><draw:text-box>
   <text:p>$2</text:p>
  </draw:text-box></draw:frame>
  $notes
 </draw:page></office:presentation></office:body></office:document>
FODP
}
