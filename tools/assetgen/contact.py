"""Contact sheets: every picture on one page per group, plus mock-ups of the
screens assembled at the positions the game draws them, for review."""

import os

from PIL import Image, ImageDraw, ImageFont

from common import FONT_BOLD

GROUPS = {
    "play-field": ["pic/drop_red.png", "pic/drop_blue.png", "pic/sprash_red.png",
                   "pic/sprash_blue.png", "pic/player.png", "pic/number.png", "pic/frame.png",
                   "pic/back.png"],
    "banners": ["pic/count3.png", "pic/count2.png", "pic/count1.png", "pic/start.png",
                "pic/finish.png", "pic/mission_30.png", "pic/mission_70.png",
                "pic/mission_100.png", "pic/mission_clear.png"],
    "title": ["pic/title_back.png", "pic/title_logo.png", "pic/title_button.png",
              "pic/title_button_mo.png", "pic/title_credit.png", "pic/BC.png",
              "icons/hicolor/256x256/apps/pelmark.png", "icons/hicolor/48x48/apps/pelmark.png",
              "icons/hicolor/16x16/apps/pelmark.png"],
    "result": ["pic/result_title.png", "pic/result_failed.png", "pic/result_success.png",
               "pic/result_30.png", "pic/result_70.png", "pic/result_100.png",
               "pic/result_rankA.png", "pic/result_rankB.png", "pic/result_rankC.png",
               "pic/result_button.png", "pic/result_button_mouse.png",
               "pic/result_button_click.png", "pic/result_wall.png"],
}


def _checker(w, h):
    img = Image.new("RGBA", (w, h), (200, 200, 200, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 16):
        for x in range((y // 16 % 2) * 16, w, 32):
            d.rectangle([x, y, x + 15, y + 15], fill=(160, 160, 160, 255))
    return img


def _page(items, width=1400):
    """items: list of (label, RGBA image). Shelf layout on a checkerboard."""
    f = ImageFont.truetype(FONT_BOLD, 14)
    placed, x, y, row_h = [], 10, 10, 0
    for label, im in items:
        w, h = im.size
        if x + w > width - 10 and x > 10:
            x, y, row_h = 10, y + row_h + 30, 0
        placed.append((label, im, x, y))
        x += max(w, 120) + 16
        row_h = max(row_h, h)
    page = _checker(width, y + row_h + 40)
    d = ImageDraw.Draw(page)
    for label, im, px, py in placed:
        page.alpha_composite(im, (px, py + 18))
        d.text((px, py), label, font=f, fill=(0, 0, 0, 255))
    return page


def _load(src, name):
    return Image.open(os.path.join(src, name)).convert("RGBA")


def _centred(dst, im, cx, cy):
    dst.alpha_composite(im, (int(cx - im.size[0] / 2), int(cy - im.size[1] / 2)))


def _mock_play(src):
    scr = _load(src, "pic/back.png")
    movie = os.path.join(src, "pic/movie1.gif")
    if os.path.exists(movie):
        scr = Image.open(movie).convert("RGBA")
    f = ImageFont.truetype(FONT_BOLD, 25)
    d = ImageDraw.Draw(scr)
    for i, (col, x, y, n) in enumerate([(0, 120, 200, 3), (1, 300, 300, 27), (0, 380, 140, 100),
                                        (1, 200, 450, 5)]):
        sheet = _load(src, "pic/drop_%s.png" % ("red", "blue")[col])
        tile = sheet.crop(((i * 3 % 5) * 160, 0, (i * 3 % 5) * 160 + 160, 160))
        tile = tile.resize((128, 128), Image.BILINEAR)
        _centred(scr, tile, x, y)
        d.text((x - (5 if n < 10 else 12), y - 10), str(n), font=f, fill=(255, 255, 255, 255))
    d.polygon([(240, 606), (220, 640), (260, 640)], fill=(0, 0, 0, 255))
    scr.alpha_composite(_load(src, "pic/frame.png"))
    digits = _load(src, "pic/number.png")
    _centred(scr, digits.crop((0, 4 * 37, 27, 5 * 37)), 105, 30)
    _centred(scr, digits.crop((0, 9 * 37, 27, 10 * 37)), 135, 29)
    _centred(scr, _load(src, "pic/mission_30.png"), 240, 320)
    return scr


def _mock_title(src):
    scr = Image.new("RGBA", (480, 640), (0, 0, 0, 255))
    tile = _load(src, "pic/title_back.png")
    for j in range(5):
        for i in range(4):
            scr.alpha_composite(tile, (i * 170 - 40, j * 170 - 40)) if i * 170 - 40 >= 0 and \
                j * 170 - 40 >= 0 else scr.paste(tile, (i * 170 - 40, j * 170 - 40))
    _centred(scr, _load(src, "pic/title_logo.png"), 250, 120)
    _centred(scr, _load(src, "pic/title_button.png"), 240, 440)
    _centred(scr, _load(src, "pic/title_credit.png"), 240, 620)
    return scr


def _mock_result(src):
    scr = _load(src, "pic/back.png")
    wall = _load(src, "pic/result_wall.png")
    a = wall.getchannel("A").point(lambda v: v * 100 // 255)
    wall.putalpha(a)
    scr.alpha_composite(wall)
    _centred(scr, _load(src, "pic/result_title.png"), 240, 130)
    _centred(scr, _load(src, "pic/result_success.png"), 240, 255)
    for i, n in enumerate((30, 70, 100)):
        _centred(scr, _load(src, "pic/result_%d.png" % n), 150 + 90 * i, 350)
    _centred(scr, _load(src, "pic/result_rankA.png"), 240, 450)
    _centred(scr, _load(src, "pic/result_button.png"), 240, 560)
    return scr


def _movie_frames(path, every):
    out = []
    im = Image.open(path)
    n = 0
    t = 0
    try:
        while True:
            if n % every == 0:
                out.append(("%s #%d (%.2fs)" % (os.path.basename(path), n, t / 1000.0),
                            im.convert("RGBA").resize((160, 213), Image.BILINEAR)))
            t += im.info.get("duration", 0)
            n += 1
            im.seek(n)
    except EOFError:
        pass
    return out


def write_sheets(src, dst):
    os.makedirs(dst, exist_ok=True)
    paths = []
    mocks = {"play-field": _mock_play, "title": _mock_title, "result": _mock_result}
    for group, names in GROUPS.items():
        items = [(n.split("/")[-1], _load(src, n)) for n in names
                 if os.path.exists(os.path.join(src, n))]
        if group in mocks:
            items.insert(0, ("screen mock-up", mocks[group](src)))
        p = os.path.join(dst, group + ".png")
        _page(items).convert("RGB").save(p)
        paths.append(p)
    items = []
    for name, every in (("pic/movie1.gif", 6), ("pic/movie2.gif", 3)):
        path = os.path.join(src, name)
        if os.path.exists(path):
            items += _movie_frames(path, every)
    if items:
        p = os.path.join(dst, "movies.png")
        _page(items, width=1400).convert("RGB").save(p)
        paths.append(p)
    return paths
