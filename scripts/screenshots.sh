#!/usr/bin/env bash
# Makes the README's pictures in docs/: the four tabs and the first page of a
# printed invoice. Runs the built program under a virtual X server (Xvfb) in a
# temporary HOME and working folder holding a small sample price list, clients,
# settings and invoice in progress; switches tabs with the keyboard (xdotool) and
# photographs the window (ImageMagick import). Debian packages: xvfb xdotool
# imagemagick poppler-utils, besides the build dependencies.
# SHOT_LANGUAGE=de (sr, es, zh) shows the tabs in that language instead, as
# docs/<tab>-<language>.png, and prints no invoice.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
BUILD_DIR=${BUILD_DIR:-build}
DOCS="$root/docs"
LANGUAGE_CODE=${SHOT_LANGUAGE:-en}
suffix=""
[ "$LANGUAGE_CODE" = en ] || suffix="-$LANGUAGE_CODE"

tools=(Xvfb xdotool import pdftoppm)
pkgs=(xvfb xdotool imagemagick poppler-utils)
for i in "${!tools[@]}"; do
    command -v "${tools[$i]}" >/dev/null || { echo "missing ${tools[$i]}: apt-get install ${pkgs[$i]}" >&2; exit 1; }
done
bash scripts/build.sh --target tillory >/dev/null

tmp=$(mktemp -d)
export HOME="$tmp/home"
work="$tmp/work"
mkdir -p "$HOME/.norvale_invoice/data" "$HOME/Documents" "$work"
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# --- the sample data --------------------------------------------------------
cat > "$HOME/.norvale_invoice/data/config.json" <<EOF
{
    "language": "$LANGUAGE_CODE",
    "currency": "EUR",
    "invoice_format": "Universal",
    "company_info": {
        "name": "Brightwood Bakery Ltd",
        "address": "12 Mill Lane",
        "city": "Ashford",
        "zip_code": "TN23 1AB",
        "country": "United Kingdom",
        "phone": "+44 1233 555 010",
        "email": "orders@brightwood.example",
        "tax_id": "GB123456789",
        "registration_number": "09876543",
        "bank_account": "GB29 NWBK 6016 1331 9268 19",
        "swift": "NWBKGB2L"
    }
}
EOF
cat > "$work/pricelist.json" <<'EOF'
[
    {"code": "B-01", "name": "Sourdough loaf", "description": "800 g, baked the same morning", "price": 4.5, "unit": "pc", "id": 1},
    {"code": "B-02", "name": "Croissants", "description": "Box of six, butter", "price": 9.0, "unit": "box", "id": 2},
    {"code": "B-03", "name": "Rye bread", "description": "1 kg, wholegrain", "price": 5.2, "unit": "pc", "id": 3},
    {"code": "S-01", "name": "Catering", "description": "Staff at an event, per hour", "price": 32.0, "unit": "h", "id": 4},
    {"code": "S-02", "name": "Delivery", "description": "Within 20 km", "price": 12.0, "unit": "trip", "id": 5}
]
EOF
cat > "$work/clients.json" <<'EOF'
[
    {"name": "Anna Keller", "company": "Keller Café GmbH", "email": "anna@keller-cafe.example", "phone": "+49 30 555 0101",
     "address": "Lindenstraße 4", "city": "Berlin", "country": "Germany", "pib": "DE811234567", "maticni_broj": "HRB 12345",
     "bank_account": "DE89 3704 0044 0532 0130 00", "swift": "COBADEFFXXX", "notes": "", "id": 1},
    {"name": "Marco Ruiz", "company": "Ruiz Eventos S.L.", "email": "marco@ruiz-eventos.example", "phone": "+34 91 555 0202",
     "address": "Calle Mayor 8", "city": "Madrid", "country": "Spain", "pib": "ESB12345678", "maticni_broj": "",
     "bank_account": "ES91 2100 0418 4502 0005 1332", "swift": "CAIXESBBXXX", "notes": "", "id": 2},
    {"name": "Li Wei", "company": "Harbor Tea House", "email": "li@harbortea.example", "phone": "+44 20 555 0303",
     "address": "3 Quay Street", "city": "London", "country": "United Kingdom", "pib": "GB987654321", "maticni_broj": "",
     "bank_account": "GB33 BUKB 2020 1555 5555 55", "swift": "BUKBGB22", "notes": "", "id": 3}
]
EOF
cat > "$work/current_invoice.json" <<'EOF'
{
  "items": [
    {"name": "Sourdough loaf", "description": "800 g, baked the same morning", "quantity": 40, "price": 4.5, "discount": 10.0, "tax": 8.0, "total": 174.96},
    {"name": "Croissants", "description": "Box of six, butter", "quantity": 12, "price": 9.0, "discount": 0.0, "tax": 8.0, "total": 116.64},
    {"name": "Delivery", "description": "Within 20 km", "quantity": 2, "price": 12.0, "discount": 0.0, "tax": 20.0, "total": 28.8}
  ],
  "invoice_number": "2026-041",
  "invoice_date": "2026-12-15",
  "transaction_date": "2026-12-15",
  "due_date": "2026-12-29",
  "client": "Anna Keller - Keller Café GmbH",
  "swift": "COBADEFFXXX",
  "legal_clauses": "Goods remain our property until paid in full.",
  "notes": "Delivered Tuesday and Friday mornings.",
  "timestamp": "2026-12-15"
}
EOF

# --- the program under a virtual screen -----------------------------------
# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
(cd "$work" && exec "$root/$BUILD_DIR/tillory" >"$tmp/stdout.txt" 2>&1) &
app_pid=$!
wid=$(xdotool search --sync --onlyvisible --name '^Tillory$' | head -1)
sleep 2

mkdir -p "$DOCS"
shot() { # name: photographs the window once it has settled
    sleep 1
    import -window "$wid" "$DOCS/$1$suffix.png"
    echo "docs/$1$suffix.png"
}
# The tab bar takes the keyboard after a click on the first tab; Right moves on.
xdotool mousemove --window "$wid" 45 72 click 1
xdotool mousemove --window "$wid" 600 790
# The first synthetic key can be lost while the keyboard map is set up; Right
# then Left end on the first tab either way.
xdotool key Right; sleep 0.5; xdotool key Left
shot settings
for name in pricelist clients invoice; do
    xdotool key Right
    shot "$name"
done

# --- the printed invoice -----------------------------------------------------
[ "$LANGUAGE_CODE" = en ] || exit 0
# Print PDF is the first orange button right of the blue Save Invoice button.
import -window "$wid" -depth 8 "$tmp/invoice.ppm"
button=$(python3 - "$tmp/invoice.ppm" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:                     # P6 header: magic, width, height, maxval
    while data[pos:pos+1].isspace(): pos += 1
    if data[pos:pos+1] == b'#':
        pos = data.index(b'\n', pos); continue
    end = pos
    while not data[end:end+1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pos += 1
w, h = int(fields[1]), int(fields[2])
px = lambda x, y: data[pos + 3 * (y * w + x): pos + 3 * (y * w + x) + 3]
blue, orange = bytes.fromhex('2196F3'), bytes.fromhex('FF9800')
for y in range(h - 1, 0, -1):              # the button row sits low in the tab
    xs = [x for x in range(w) if px(x, y) == blue]
    if len(xs) > 20:
        for x in range(xs[-1], w):
            if px(x, y) == orange:
                top = y                # measured in the padding, left of the label
                while top > 0 and px(x + 4, top - 1) == orange: top -= 1
                print(x + 12, (top + y) // 2); sys.exit(0)
        break
EOF
) || true
pdf="$HOME/Documents/invoice_2026-041.pdf"
if [ -n "$button" ]; then
    read -r bx by <<<"$button"
    xdotool mousemove --window "$wid" "$bx" "$by" click 1
    press_return_in() { # window title: answers that window with Return once it shows
        local w
        w=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) || return 0
        sleep 1
        xdotool mousemove --window "$w" 20 20 && xdotool windowfocus --sync "$w" && xdotool key Return
    }
    press_return_in "Save PDF Invoice" || true  # proposes ~/Documents/invoice_<number>.pdf
    for _ in $(seq 50); do [ -s "$pdf" ] && break; sleep 0.2; done
    press_return_in "Success" || true
fi
if [ -s "$pdf" ]; then
    pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$pdf" "$DOCS/pdf-page"
    echo "docs/pdf-page.png"
    # SHOT_KEEP_PDF=<path> keeps the printed file, to look at every page of it.
    [ -z "${SHOT_KEEP_PDF:-}" ] || cp "$pdf" "$SHOT_KEEP_PDF"
else
    echo "no PDF was written: docs/pdf-page.png left as it was" >&2
fi
