#include "scene/config_scene.h"

#include "base/input.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/sound.h"

const char* const TrackFiles[CConfigScene::kTrackCount] = {
    "sound/pelmark_title.ogg", "sound/pelmark_title2.ogg", "sound/pelmark_title3.ogg",
    "sound/pelmark.ogg",       "sound/pelmark_rev.ogg",
};

// clang-format off
const char* const TrackTitles[CConfigScene::kTrackCount] = {
    "1 : タイトル曲1            作:ぱるたむ",
    "2 : タイトル曲2            作:ぱるたむ",
    "3 : タイトル曲3(現行)      作:ぱるたむ",
    "4 : メインテーマ1          作:さもれぽ",
    "5 : メインテーマ2          作:さもれぽ",
};
// clang-format on

// U+041C, U+FF33, U+0020, U+660E, U+671D.
const char* const ListFontFace = "\u041C\uFF33 \u660E\u671D";

namespace {

const platform::FontSpec TitleFont{"メイリオ", 26, 3, platform::kFontAntialiasEdge};
const platform::FontSpec ListFont{ListFontFace, 20, 3, platform::kFontDefault};

struct Line {
    int y;
    const char* text;
};
// clang-format off
const Line HelpLines[] = {
    {10, "隠し部屋(サウンドルーム)"},
    {60, "Escでタイトルにもどる"},
    {90, "↑↓で楽曲を選択し"},
    {120, "選択中の楽曲をEnterで再生,"},
    {150, "再度Enterで再生停止"},
};
// clang-format on
const char* const PlayingMark = "♪";
const char* const SelectedMark = "→";

}  // namespace

void CConfigScene::MakeTextsAhead() {
    const platform::Colour white = platform::MakeColour(255, 255, 255);
    for (const Line& line : HelpLines) platform::MakeTextAhead(TitleFont, white, line.text);
    for (const char* title : TrackTitles) platform::MakeTextAhead(ListFont, white, title);
    platform::MakeTextAhead(ListFont, white, SelectedMark);
    platform::MakeTextAhead(ListFont, white, PlayingMark);
}

CConfigScene::CConfigScene(ISceneChanger* changer) : CBaseScene(changer) {
    // No picture by that name: the room's text stands on the cleared black screen.
    backImage = platform::LoadImage("");
    titleFont = platform::CreateFont(TitleFont);
    listFont = platform::CreateFont(ListFont);
    // Loaded in whatever mode the title left in force (decoded into memory).
    for (int i = 0; i < kTrackCount; ++i) tracks[i] = platform::LoadSound(TrackFiles[i], 3);
    playing = false;
    selected = 0;
}

CConfigScene::~CConfigScene() {
    for (int track : tracks) platform::ReleaseSound(track);
    platform::ReleaseHandle(titleFont);
    platform::ReleaseHandle(listFont);
}

void CConfigScene::Update() {
    // The request does not end the update: the keys below are still handled in this frame.
    if (KeyFrames[platform::key::kEscape] != 0) {
        platform::StopSound(tracks[selected]);
        sceneChanger->ChangeScene(eScene_Menu);
    }
    if (!playing) {
        // Up before Down, each with its limit, then Enter starts the track now selected.
        if (KeyFrames[platform::key::kUp] == 1) {
            --selected;
            if (selected < 0) selected = 0;
        }
        if (KeyFrames[platform::key::kDown] == 1) {
            ++selected;
            if (selected > kTrackCount - 1) selected = kTrackCount - 1;
        }
        if (KeyFrames[platform::key::kEnter] == 1) {
            platform::PlaySound(tracks[selected], platform::PlayType::Once, true);
            playing = true;
        }
        return;
    }
    if (KeyFrames[platform::key::kEnter] == 1) platform::StopSound(tracks[selected]);
    // A track that ended by itself, or one that never loaded (-1), ends the playing state.
    if (platform::SoundStatus(tracks[selected]) < 1) playing = false;
}

void CConfigScene::Draw() {
    CBaseScene::Draw();
    const platform::Colour white = platform::MakeColour(255, 255, 255);
    for (const Line& line : HelpLines)
        platform::DrawFormattedText(0, line.y, white, titleFont, "%s", line.text);
    for (int i = 0; i < kTrackCount; ++i) {
        platform::DrawFormattedText(60, 300 + 50 * i, white, listFont, "%s", TrackTitles[i]);
    }
    platform::DrawFormattedText(35, 300 + 50 * selected, white, listFont, "%s",
                                playing ? PlayingMark : SelectedMark);
}
