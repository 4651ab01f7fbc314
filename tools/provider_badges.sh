#!/usr/bin/env bash
# Writes the sender kinds' badge pictures (assets/images/<provider>.png): a rounded square in the
# provider's colour with a white monogram in Outfit Bold. Needs ImageMagick; run it again and
# commit the pictures when a badge changes.
set -euo pipefail
cd "$(dirname "$0")/.."
font=assets/fonts/Outfit_700Bold.ttf
badge() { # file colour letters point-size
  convert -size 36x36 xc:none -fill "$2" -draw "roundrectangle 0,0 35,35 9,9" \
    -font "$font" -pointsize "$4" -fill white -gravity center -annotate +0+1 "$3" \
    -strip "assets/images/$1"
}
badge relaymark.png '#27AE60' R 22
badge sendquay.png '#E74C3C' S 22
badge turbo_smtp.png '#2563EB' T 22
badge brevo.png '#0B996F' B 22
badge mailjet.png '#FF9900' MJ 17
badge smtp2go.png '#10B981' S2 17
badge mailtrap.png '#22D172' MT 17
badge mailgun.png '#F03D2B' MG 17
badge amazon_ses.png '#FF9900' SES 13
