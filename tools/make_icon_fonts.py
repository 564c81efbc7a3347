#!/usr/bin/python3
"""Builds the application's two icon fonts, "icong" and "iconix", at build time.

Each glyph is copied from one of Debian's icon-font packages (Material Icons, Material Design
Icons, Font Awesome 4) and placed at the code point our category and menu tables fix. The
service names category icons by these glyph names, so every name gets a glyph that fits it.

Run with Debian's /usr/bin/python3, which has the fontforge module:
    make_icon_fonts.py --out-dir DIR          writes DIR/icong.ttf and DIR/iconix.ttf
    make_icon_fonts.py --check                verifies that every source glyph exists
    make_icon_fonts.py --list FAMILY          prints "name<TAB>hex code point" per glyph
"""

import argparse
import os
import re
import sys

MI_CODEPOINTS = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
MI_FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
MDI_CSS = "/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css"
MDI_FONT = "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
FA_SCSS = "/usr/share/fonts-font-awesome/scss/_variables.scss"
FA_FONT = "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf"

# Category icons: code point 0xE800 + position.
ICONG = [
    ("icon-g-car", "mi:directions_car"),
    ("icon-g-chair", "mi:chair"),
    ("icon-g-diamond", "mi:diamond"),
    ("icon-g-handshake", "mi:handshake"),
    ("icon-g-handyman", "mi:handyman"),
    ("icon-g-imagesearch-roller", "mi:imagesearch_roller"),
    ("icon-g-lunch-dining", "mi:lunch_dining"),
    ("icon-g-package", "mi:inventory_2"),
    ("icon-g-palette", "mi:palette"),
    ("icon-g-phone", "mi:smartphone"),
    ("icon-g-real-estate", "mi:real_estate_agent"),
    ("icon-g-watch", "mi:watch"),
    ("icon-g-badge", "mi:badge"),
    ("icon-g-beauty", "mi:face_retouching_natural"),
    ("icon-g-garage_home", "mi:garage"),
    ("icon-g-grocery", "mi:local_grocery_store"),
    ("icon-g-home_and_garden", "mi:yard"),
    ("icon-g-other_houses", "mi:other_houses"),
    ("icon-g-psychiatry", "mi:psychology"),
    ("icon-g-source_environment", "mi:location_city"),
    ("icon-g-storefront", "mi:storefront"),
    ("icon-g-universal_local", "mi:share_location"),
    ("icon-g-villa", "mi:villa"),
    ("icon-g-warehouse", "mi:warehouse"),
    ("icon-g-apartment", "mi:apartment"),
    ("icon-g-arrow_selector_tool", "mi:near_me"),
    ("icon-g-crop_landscape", "mi:crop_landscape"),
    ("icon-g-explosion", "mi:flare"),
    ("icon-g-factory", "mi:factory"),
    ("icon-g-living", "mi:living"),
    ("icon-g-location_away", "mi:person_pin_circle"),
    ("icon-g-night_shelter", "mi:night_shelter"),
    ("icon-g-receipt_long", "mi:receipt_long"),
    ("icon-g-roofing", "mi:roofing"),
    ("icon-g-store", "mi:store"),
    ("icon-g-account_balance", "mi:account_balance"),
    ("icon-g-foundation", "mi:foundation"),
    ("icon-g-house_siding", "mi:house_siding"),
    ("icon-g-bike", "mi:pedal_bike"),
    ("icon-g-sailing", "mi:sailing"),
    ("icon-g-car-1", "mi:directions_car_filled"),
    ("icon-g-transport", "mi:commute"),
    ("icon-g-flight", "mi:flight"),
    ("icon-g-truck", "mi:local_shipping"),
    ("icon-g-swap_driving", "mi:swap_horiz"),
    ("icon-g-car_tag", "mi:tag"),
    ("icon-g-motor", "mi:two_wheeler"),
    ("icon-g-service_toolbox", "mi:home_repair_service"),
    ("icon-g-minor_crash", "mi:minor_crash"),
    ("icon-g-car_repair", "mi:car_repair"),
    ("icon-g-shuttle", "mi:airport_shuttle"),
    ("icon-g-no_crash", "mi:no_crash"),
    ("icon-car-crash", "mi:car_crash"),
    ("icon-g-car-rental", "mi:car_rental"),
    ("icon-g-taxi", "mi:local_taxi"),
    ("icon-g-towing", "mdi:truck"),
    ("icon-g-agriculture", "mi:agriculture"),
    ("icon-g-forklift", "mi:precision_manufacturing"),
    ("icon-g-subway", "mi:subway"),
    ("icon-g-hookup", "mi:rv_hookup"),
    ("icon-g-bus", "mi:directions_bus"),
    ("icon-g-loader", "mi:construction"),
    ("icon-g-select_all", "mi:select_all"),
    ("icon-g-snowmobile", "mi:snowmobile"),
    ("icon-g-ship", "mi:directions_boat"),
    ("icon-g-binoculars", "mdi:binoculars"),
    ("icon-g-hangout_video", "mi:video_call"),
    ("icon-g-tv", "mi:tv"),
    ("icon-g-music_video", "mi:music_video"),
    ("icon-g-router", "mi:router"),
    ("icon-g-print", "mi:print"),
    ("icon-g-watch_screentime", "mi:watch_later"),
    ("icon-g-watch-1", "mdi:watch"),
    ("icon-g-laptop_mac", "mi:laptop_mac"),
    ("icon-g-sim_card", "mi:sim_card"),
    ("icon-g-tablet_mac", "mi:tablet_mac"),
    ("icon-g-more", "mi:more_horiz"),
    ("icon-g-solar_power", "mi:solar_power"),
    ("icon-g-nest_cam", "mi:camera_indoor"),
    ("icon-g-party_mode", "mi:celebration"),
    ("icon-g-call", "mi:call"),
    ("icon-g-stadia_controller", "mi:sports_esports"),
    ("icon-g-mic", "mi:mic"),
    ("icon-g-computer", "mi:computer"),
    ("icon-g-videocam", "mi:videocam"),
    ("icon-g-dark_mode", "mi:dark_mode"),
    ("icon-g-shopping_basket", "mi:shopping_basket"),
    ("icon-g-glass", "mi:local_drink"),
    ("icon-g-wine_bar", "mi:wine_bar"),
    ("icon-g-check_box", "mi:check_box"),
    ("icon-g-view_compact", "mi:view_compact"),
    ("icon-g-king_bed", "mi:king_bed"),
    ("icon-g-stockpot", "mi:soup_kitchen"),
    ("icon-g-countertops", "mi:countertops"),
    ("icon-g-cut", "mi:content_cut"),
    ("icon-g-dry_cleaning", "mi:dry_cleaning"),
    ("icon-g-work", "mi:work"),
    ("icon-g-eyeglasses", "mdi:glasses"),
    ("icon-g-endocrinology", "mi:bloodtype"),
    ("icon-g-crop", "mi:crop"),
    ("icon-g-shoes", "mi:ice_skating"),
    ("icon-g-girl", "mi:girl"),
    ("icon-g-woman", "mi:woman"),
    ("icon-g-man", "mi:man"),
    ("icon-g-food_bank", "mi:food_bank"),
    ("icon-g-vaping_rooms", "mi:smoking_rooms"),
    ("icon-g-pill", "mdi:pill"),
    ("icon-g-face", "mi:face"),
    ("icon-g-soap", "mi:soap"),
    ("icon-g-sanitizer", "mi:sanitizer"),
    ("icon-g-dentistry", "mdi:tooth"),
    ("icon-g-face_2", "mi:tag_faces"),
    ("icon-g-cleaning", "mi:wash"),
    ("icon-g-groups", "mi:groups"),
    ("icon-g-category", "mi:category"),
    ("icon-g-landscape", "mi:landscape"),
    ("icon-g-potted_plant", "mi:grass"),
    ("icon-g-pets", "mi:pets"),
    ("icon-g-sports_soccer", "mi:sports_soccer"),
    ("icon-g-toys", "mi:toys"),
    ("icon-g-square_foot", "mi:square_foot"),
    ("icon-g-book", "mi:menu_book"),
    ("icon-g-piano", "mi:piano"),
    ("icon-g-flight_takeoff", "mi:flight_takeoff"),
    ("icon-g-ad", "mi:ad_units"),
    ("icon-g-encrypted", "mi:enhanced_encryption"),
    ("icon-g-gesture", "mi:gesture"),
    ("icon-g-checkroom", "mi:checkroom"),
    ("icon-g-home_repair", "mi:plumbing"),
    ("icon-g-medical_services", "mi:medical_services"),
    ("icon-g-work_alert", "mi:business_center"),
    ("icon-g-mystery", "mi:quiz"),
    ("icon-g-key", "mi:key"),
    ("icon-g-cleaning_services", "mi:cleaning_services"),
    ("icon-g-local_florist", "mi:local_florist"),
    ("icon-g-payments", "mi:payments"),
    ("icon-g-school", "mi:school"),
    ("icon-g-bolt", "mi:bolt"),
    ("icon-g-location", "mi:location_on"),
]

# Menu icons: the first 133 by position from 0xE800; the rest carry their own code point.
ICONIX_BY_POSITION = [
    ("icon-globe-alt", "fa:globe"),
    ("icon-cup", "fa:coffee"),
    ("icon-aparat", "mi:play_circle"),
    ("icon-youtube", "fa:youtube-play"),
    ("icon-home-1", "fa:home"),
    ("icon-tick", "mi:check"),
    ("icon-heart", "fa:heart-o"),
    ("icon-settings", "mi:settings"),
    ("icon-magnifier", "mi:search"),
    ("icon-bell", "fa:bell-o"),
    ("icon-wrench", "fa:wrench"),
    ("icon-film", "fa:film"),
    ("icon-rss", "fa:rss"),
    ("icon-eye-off", "fa:eye-slash"),
    ("icon-telegram-plane", "fa:paper-plane"),
    ("icon-heart-full", "fa:heart"),
    ("icon-play", "fa:play"),
    ("icon-facebook-f", "fa:facebook"),
    ("icon-md-arrow-round-back", "mi:arrow_back"),
    ("icon-circle-out", "fa:circle-o"),
    ("icon-doc-1", "fa:file-o"),
    ("icon-md-arrow-round-forward", "mi:arrow_forward"),
    ("icon-instagram", "fa:instagram"),
    ("icon-clock-alt", "fa:clock-o"),
    ("icon-note", "mi:sticky_note_2"),
    ("icon-cog", "fa:cog"),
    ("icon-exclamation", "fa:exclamation"),
    ("icon-bubble", "fa:comment-o"),
    ("icon-camera", "fa:camera"),
    ("icon-gavel", "fa:gavel"),
    ("icon-dollar", "fa:usd"),
    ("icon-house-user", "mdi:home-variant"),
    ("icon-id-card-alt", "fa:id-card"),
    ("icon-search", "fa:search"),
    ("icon-info-circle", "fa:info-circle"),
    ("icon-attention-alt", "mi:priority_high"),
    ("icon-pencil-alt", "fa:pencil"),
    ("icon-search-1", "mi:manage_search"),
    ("icon-share", "fa:share-alt"),
    ("icon-shopping-cart", "fa:shopping-cart"),
    ("icon-stamp", "mi:approval"),
    ("icon-user", "fa:user"),
    ("icon-user-cog", "mi:manage_accounts"),
    ("icon-tick-c", "fa:check-circle-o"),
    ("icon-emo-happy", "fa:smile-o"),
    ("icon-emo-unhappy", "fa:frown-o"),
    ("icon-life-ring", "fa:life-ring"),
    ("icon-spin6", "fa:spinner"),
    ("icon-home-simple", "mi:home"),
    ("icon-lock", "fa:lock"),
    ("icon-book", "fa:book"),
    ("icon-bag-plus", "mdi:cart-plus"),
    ("icon-envelope", "fa:envelope-o"),
    ("icon-circle", "fa:circle"),
    ("icon-angle-down", "fa:angle-down"),
    ("icon-angle-up", "fa:angle-up"),
    ("icon-angle-right", "fa:angle-right"),
    ("icon-angle-left", "fa:angle-left"),
    ("icon-help-circled-alt", "fa:question-circle-o"),
    ("icon-left-open-big", "mi:arrow_back_ios"),
    ("icon-times", "fa:times"),
    ("icon-linkedin-in", "fa:linkedin"),
    ("icon-twitter", "fa:twitter"),
    ("icon-desktop", "fa:desktop"),
    ("icon-right-open-big", "mi:arrow_forward_ios"),
    ("icon-sun", "fa:sun-o"),
    ("icon-moon", "fa:moon-o"),
    ("icon-whatsapp", "fa:whatsapp"),
    ("icon-sms", "mi:sms"),
    ("icon-key", "fa:key"),
    ("icon-comment", "fa:comment"),
    ("icon-headphones", "fa:headphones"),
    ("icon-times-circle", "fa:times-circle"),
    ("icon-exclamation-circle", "fa:exclamation-circle"),
    ("icon-error-alt", "mi:error_outline"),
    ("icon-chevron-up", "fa:chevron-up"),
    ("icon-chevron-left", "fa:chevron-left"),
    ("icon-chevron-right", "fa:chevron-right"),
    ("icon-globe-1", "mi:language"),
    ("icon-clock", "mi:schedule"),
    ("icon-chevron-down", "fa:chevron-down"),
    ("icon-md-arrow-round-down", "mi:arrow_downward"),
    ("icon-md-arrow-round-up", "mi:arrow_upward"),
    ("icon-circle-notch", "fa:circle-o-notch"),
    ("icon-sync-alt", "fa:refresh"),
    ("icon-hotjar", "fa:fire"),
    ("icon-eye", "fa:eye"),
    ("icon-chat", "mi:chat"),
    ("icon-sign-out-alt", "fa:sign-out"),
    ("icon-bookmark", "fa:bookmark"),
    ("icon-location", "fa:map-marker"),
    ("icon-folder-open", "fa:folder-open"),
    ("icon-folder", "fa:folder"),
    ("icon-flow-tree", "fa:sitemap"),
    ("icon-shop", "mi:storefront"),
    ("icon-print", "fa:print"),
    ("icon-doc-empty", "mi:insert_drive_file"),
    ("icon-link", "fa:link"),
    ("icon-box", "mi:inventory_2"),
    ("icon-trash-empty", "fa:trash-o"),
    ("icon-trash-soft", "mi:delete_outline"),
    ("icon-list", "fa:list"),
    ("icon-attention", "fa:exclamation-triangle"),
    ("icon-doc-text-inv", "fa:file-text"),
    ("icon-money-2", "mi:payments"),
    ("icon-x", "mi:close"),
    ("icon-24-support", "mi:support_agent"),
    ("icon-marlox-1", "mi:campaign"),
    ("icon-marlox-2", "mi:sell"),
    ("icon-hospital", "fa:hospital-o"),
    ("icon-users", "fa:users"),
    ("icon-customer-service", "mi:headset_mic"),
    ("icon-ok", "fa:check"),
    ("icon-plus", "fa:plus"),
    ("icon-blog", "mi:article"),
    ("icon-minus", "fa:minus"),
    ("icon-code", "fa:code"),
    ("icon-check-circle", "fa:check-circle"),
    ("icon-key-inv", "mi:vpn_key"),
    ("icon-camera-alt", "mi:photo_camera"),
    ("icon-truck-1", "fa:truck"),
    ("icon-unlock-out", "fa:unlock"),
    ("icon-megaphone-fill", "mi:campaign"),
    ("icon-marloxs", "mi:loyalty"),
    ("icon-bomb", "fa:bomb"),
    ("icon-newspaper", "fa:newspaper-o"),
    ("icon-tick-s", "mi:done_all"),
    ("icon-pen", "mi:edit"),
    ("icon-phone-2", "fa:phone"),
    ("icon-pin", "mi:push_pin"),
    ("icon-home", "mi:house"),
    ("icon-download", "fa:download"),
    ("icon-comment-text", "fa:commenting"),
]

ICONIX_FIXED = [
    ("icon-qr-code", 0xE8A6, "fa:qrcode"),
    ("icon-scan", 0xE8A8, "mi:qr_code_scanner"),
    ("icon-bag", 0xE8A9, "mi:shopping_bag"),
    ("icon-heart-1", 0xE8AA, "mi:favorite_border"),
    ("icon-bag-dash", 0xE8AB, "mi:remove_shopping_cart"),
    ("icon-marlox", 0xE8AC, "mi:local_offer"),
    ("icon-heart-fill", 0xE8AD, "mi:favorite"),
    ("icon-house", 0xE8AF, "mi:cottage"),
    ("icon-shop-1", 0xE8B0, "mi:store"),
    ("icon-bag-fill", 0xE8B1, "mi:local_mall"),
    ("icon-paperclip", 0xE8B2, "fa:paperclip"),
    ("icon-lock-out", 0xE8B3, "mi:lock_outline"),
    ("icon-truck", 0xE8B4, "mi:local_shipping"),
    ("icon-geo-alt", 0xE8C3, "mi:pin_drop"),
    ("icon-geo-alt-fill", 0xE8C4, "mi:location_on"),
    ("icon-bookmark-1", 0xE8C6, "mi:bookmark_border"),
    ("icon-bookmark-fill", 0xE8C7, "mi:bookmark"),
    ("icon-chat-square", 0xE8C9, "mi:chat_bubble_outline"),
    ("icon-sliders2", 0xE8CA, "fa:sliders"),
    ("icon-x-circle-fill", 0xE8CB, "mi:cancel"),
    ("icon-at", 0xE8CC, "fa:at"),
    ("icon-envelope-fill", 0xE8CD, "fa:envelope"),
    ("icon-envelope-at-fill", 0xE8CE, "mi:alternate_email"),
    ("icon-c-square-fill", 0xE8CF, "mi:copyright"),
    ("icon-receipt", 0xE8D0, "mi:receipt"),
    ("icon-wallet-fill", 0xE8D1, "mi:account_balance_wallet"),
    ("icon-credit-card-fill", 0xE8D2, "fa:credit-card"),
    ("icon-upload", 0xE8D3, "fa:upload"),
    ("icon-thumbtack", 0xE910, "fa:thumb-tack"),
    ("icon-reply", 0xE913, "fa:reply"),
    ("icon-coins", 0xE915, "mi:savings"),
    ("icon-car", 0xE916, "fa:car"),
    ("icon-vote-yea", 0xE917, "mi:how_to_vote"),
    ("icon-mobile-alt", 0xE918, "fa:mobile"),
    ("icon-pepper-hot", 0xE919, "mi:whatshot"),
    ("icon-newspaper-1", 0xE91B, "mi:newspaper"),
    ("icon-chart-line", 0xE91C, "fa:line-chart"),
    ("icon-upload-cloud", 0xF014, "fa:cloud-upload"),
    ("icon-download-cloud", 0xF015, "fa:cloud-download"),
    ("icon-globe", 0xF018, "mi:public"),
    ("icon-hash", 0xF029, "fa:hashtag"),
    ("icon-ruler", 0xF044, "mi:straighten"),
    ("icon-info-circled-alt", 0xF086, "mi:info_outline"),
    ("icon-bookmark-empty", 0xF097, "fa:bookmark-o"),
    ("icon-github-circled", 0xF09B, "fa:github"),
    ("icon-certificate", 0xF0A3, "fa:certificate"),
    ("icon-menu", 0xF0C9, "fa:bars"),
    ("icon-table", 0xF0CE, "fa:table"),
    ("icon-money", 0xF0D6, "fa:money"),
    ("icon-gauge", 0xF0E4, "fa:tachometer"),
    ("icon-user-md", 0xF0F0, "fa:user-md"),
    ("icon-stethoscope", 0xF0F1, "fa:stethoscope"),
    ("icon-bell-alt", 0xF0F3, "fa:bell"),
    ("icon-medkit", 0xF0FA, "fa:medkit"),
    ("icon-h-sigh", 0xF0FD, "fa:h-square"),
    ("icon-folder-empty", 0xF114, "fa:folder-o"),
    ("icon-folder-open-empty", 0xF115, "fa:folder-open-o"),
    ("icon-unlink", 0xF127, "fa:chain-broken"),
    ("icon-calendar-empty", 0xF133, "fa:calendar-o"),
    ("icon-rocket", 0xF135, "fa:rocket"),
    ("icon-lock-open-alt", 0xF13E, "fa:unlock-alt"),
    ("icon-bitcoin", 0xF15A, "fa:btc"),
    ("icon-doc", 0xF15B, "fa:file"),
    ("icon-doc-text", 0xF15C, "fa:file-text-o"),
    ("icon-apple", 0xF179, "fa:apple"),
    ("icon-bug", 0xF188, "fa:bug"),
    ("icon-graduation-cap", 0xF19D, "fa:graduation-cap"),
    ("icon-google", 0xF1A0, "fa:google"),
    ("icon-database", 0xF1C0, "fa:database"),
    ("icon-file-excel", 0xF1C3, "fa:file-excel-o"),
    ("icon-trash", 0xF1F8, "fa:trash"),
    ("icon-brush", 0xF1FC, "fa:paint-brush"),
    ("icon-chart-pie", 0xF200, "fa:pie-chart"),
    ("icon-diamond", 0xF219, "fa:diamond"),
    ("icon-heartbeat", 0xF21E, "fa:heartbeat"),
    ("icon-server", 0xF233, "fa:server"),
    ("icon-shopping-bag", 0xF290, "fa:shopping-bag"),
    ("icon-shopping-basket", 0xF291, "fa:shopping-basket"),
    ("icon-percent", 0xF295, "fa:percent"),
]


COPYRIGHT = (
    "Glyphs of Material Icons, Copyright 2014-2020 Material Design Authors, 2019-2023 Jossef "
    "Harush (Apache License 2.0); of Material Design Icons, Copyright 2014 Austin Andrews, with "
    "Reserved Font Name Material Design Icons, 2014 Google (font: SIL Open Font License 1.1, "
    "icons: CC-BY-4.0); of Font Awesome 4.7, Copyright 2012-2018 Dave Gandy (SIL Open Font "
    "License 1.1). Arrangement Copyright 2026 Velmora."
)
LICENSE = (
    "This Font Software is licensed under the SIL Open Font License, Version 1.1, and carries "
    "glyphs under the Apache License, Version 2.0 and the Creative Commons Attribution 4.0 "
    "International licence; their texts are in the copyright file of the velmora package."
)


def families():
    """Family name -> list of (glyph name, code point, source)."""
    icong = [(n, 0xE800 + i, s) for i, (n, s) in enumerate(ICONG)]
    iconix = [(n, 0xE800 + i, s) for i, (n, s) in enumerate(ICONIX_BY_POSITION)]
    iconix += ICONIX_FIXED
    return {"icong": icong, "iconix": iconix}


def _read_codepoints():
    def scan(path, pattern):
        with open(path, encoding="utf-8") as f:
            return {m.group(1): int(m.group(2), 16) for m in re.finditer(pattern, f.read())}

    return {
        "mi": scan(MI_CODEPOINTS, r'"([a-z0-9_]+)":\s*([0-9a-fA-F]+)'),
        "mdi": scan(MDI_CSS, r'\.mdi-([a-z0-9-]+):before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)"'),
        "fa": scan(FA_SCSS, r'\$fa-var-([a-z0-9-]+):\s*"\\([0-9a-fA-F]+)"'),
    }


def _resolve(tables):
    """Every (family, name, target, source set, source code point); fails on a missing source."""
    codepoints = _read_codepoints()
    resolved, missing = [], []
    for family, glyphs in tables.items():
        seen_names, seen_points = set(), set()
        for name, target, source in glyphs:
            if name in seen_names or target in seen_points:
                raise SystemExit(f"{family}: duplicate name or code point for {name}")
            seen_names.add(name)
            seen_points.add(target)
            kind, _, source_name = source.partition(":")
            point = codepoints.get(kind, {}).get(source_name)
            if point is None:
                missing.append(f"{family} {name}: {source}")
            resolved.append((family, name, target, kind, point))
    if missing:
        raise SystemExit("source glyphs not found:\n  " + "\n  ".join(missing))
    return resolved


def build(out_dir):
    import fontforge
    import psMat

    tables = families()
    resolved = _resolve(tables)
    sources = {"mi": fontforge.open(MI_FONT), "mdi": fontforge.open(MDI_FONT), "fa": fontforge.open(FA_FONT)}

    em, ascent, descent = 1000, 850, 150
    os.makedirs(out_dir, exist_ok=True)
    for family in tables:
        font = fontforge.font()
        font.encoding = "UnicodeFull"
        font.em = em
        font.ascent = ascent
        font.descent = descent
        font.familyname = family
        font.fontname = family
        font.fullname = family
        # A modified version of fonts under the SIL Open Font License: it says whose glyphs it
        # carries and under which licences, under a name of its own.
        font.copyright = COPYRIGHT
        font.appendSFNTName("English (US)", "License", LICENSE)
        font.appendSFNTName("English (US)", "License URL", "https://openfontlicense.org")
        font.version = "1.0"
        for fam, name, target, kind, point in resolved:
            if fam != family:
                continue
            src = sources[kind]
            src.selection.select(("unicode",), point)
            src.copy()
            font.selection.select(("unicode",), target)
            font.paste()
            glyph = font[target]
            glyph.glyphname = name.replace("-", "_")
            source_glyph = src[point]
            # Map the source's em box onto ours and centre the glyph in a square advance.
            scale = em / src.em
            shift_x = (em - source_glyph.width * scale) / 2
            shift_y = -descent + src.descent * scale
            glyph.transform(psMat.compose(psMat.scale(scale), psMat.translate(shift_x, shift_y)))
            glyph.width = em
        font.generate(os.path.join(out_dir, family + ".ttf"))
        font.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out-dir")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--list")
    parser.add_argument("--quiet", action="store_true",
                        help="hide fontforge's remarks about the source fonts' glyph names")
    args = parser.parse_args()
    if args.list:
        for name, point, _ in families()[args.list]:
            print(f"{name}\t{point:04X}")
        return 0
    if args.check:
        resolved = _resolve(families())
        print(f"{len(resolved)} glyphs resolved")
        return 0
    if not args.out_dir:
        parser.error("--out-dir is required")
    if args.quiet:
        # fontforge writes its remarks straight to file descriptor 2.
        saved = os.dup(2)
        with open(os.devnull, "w") as devnull:
            os.dup2(devnull.fileno(), 2)
        try:
            build(args.out_dir)
        finally:
            os.dup2(saved, 2)
            os.close(saved)
    else:
        build(args.out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
