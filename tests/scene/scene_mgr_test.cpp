// The scene manager's deferred switch, with small scenes that log what happens to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_mgr.h"

namespace {

// Each scene appends its construction, updates, draws and destruction to this one log, which tests
// compare as a whole or bypass by inspecting the manager's current scene. A test queues requests
// on that scene, whose next Update hands them to the changer. Two frames are therefore needed: the
// first makes the request, the second carries out the switch before it updates and draws.
std::vector<std::string> Log;

class LoggingScene : public CBaseScene {
public:
    LoggingScene(ISceneChanger* changer, eScene id) : CBaseScene(changer), id(id) {
        Log.push_back("construct " + std::to_string(id));
    }
    ~LoggingScene() override { Log.push_back("destroy " + std::to_string(id)); }
    void Update() override {
        Log.push_back("update " + std::to_string(id));
        // Requests go out between the two log entries, so a switch made on the spot would put
        // "destroy" ahead of "update end".
        for (eScene request : requests) sceneChanger->ChangeScene(request);
        // Without this, a scene that stays current would repeat its requests at every later
        // update.
        requests.clear();
        Log.push_back("update end " + std::to_string(id));
    }
    void Draw() override { Log.push_back("draw " + std::to_string(id)); }
    const char* Name() const override { return "LoggingScene"; }

    eScene id;
    std::vector<eScene> requests;
    int untouched{0};  // not set by the constructor: a fresh scene has its initialiser's value
    double untouchedDouble{0};
    int Untouched() const { return untouched; }
    double UntouchedDouble() const { return untouchedDouble; }
    int BackImage() const { return backImage; }
    int BackMusic() const { return backMusic; }
};

CBaseScene* MakeLoggingScene(eScene id, ISceneChanger* changer) { return new LoggingScene(changer, id); }

// The unchecked cast holds because every manager here builds its scenes with MakeLoggingScene.
// Fetch the pointer again after a switch, since the old scene is destroyed.
LoggingScene* Current(const CSceneMgr& mgr) { return static_cast<LoggingScene*>(mgr.CurrentScene()); }

void Frame(CSceneMgr& mgr) {
    mgr.Update();
    mgr.Draw();
}

class SceneMgrTest : public ::testing::Test {
protected:
    // The log outlives each test, and leftover entries would break the exact comparisons.
    void SetUp() override { Log.clear(); }
};

TEST_F(SceneMgrTest, FirstSceneIsBuiltByTheManagersConstruction) {
    CSceneMgr mgr(MakeLoggingScene, eScene_Menu);
    EXPECT_EQ(Log, std::vector<std::string>{"construct 1"});
    EXPECT_EQ(Current(mgr)->id, eScene_Menu);
}

TEST_F(SceneMgrTest, RequestingSceneFinishesItsFrameAndIsReplacedAtTheNextUpdate) {
    CSceneMgr mgr(MakeLoggingScene, eScene_Menu);
    Current(mgr)->requests = {eScene_Game};
    Frame(mgr);
    EXPECT_EQ(Current(mgr)->id, eScene_Menu);
    Frame(mgr);
    const std::vector<std::string> expected = {
        "construct 1", "update 1", "update end 1", "draw 1",  // still updated to the end and drawn
        "destroy 1",   "construct 2", "update 2", "update end 2", "draw 2",  // old goes before the new
    };
    EXPECT_EQ(Log, expected);
}

TEST_F(SceneMgrTest, LastRequestOfAFrameWins) {
    CSceneMgr mgr(MakeLoggingScene, eScene_Menu);
    Current(mgr)->requests = {eScene_Game, eScene_Result, eScene_Config};
    Frame(mgr);
    Frame(mgr);
    EXPECT_EQ(Current(mgr)->id, eScene_Config);
}

TEST_F(SceneMgrTest, EverySwitchBuildsAFreshScene) {
    CSceneMgr mgr(MakeLoggingScene, eScene_Menu);
    // The last step goes from Menu to Menu: even a request for the running scene must build a new
    // object, without the 1234 and 5.5 written below.
    for (eScene next : {eScene_Game, eScene_Menu, eScene_Menu}) {
        Current(mgr)->untouched = 1234;
        Current(mgr)->untouchedDouble = 5.5;
        Current(mgr)->requests = {next};
        Frame(mgr);
        Frame(mgr);
        EXPECT_EQ(Current(mgr)->id, next);
        EXPECT_EQ(Current(mgr)->Untouched(), 0);
        EXPECT_EQ(Current(mgr)->UntouchedDouble(), 0.0);
        EXPECT_EQ(Current(mgr)->BackImage(), 0);
        EXPECT_EQ(Current(mgr)->BackMusic(), 0);
    }
}

TEST_F(SceneMgrTest, UnknownIdentifierKeepsTheCurrentScene) {
    CSceneMgr mgr(MakeLoggingScene, eScene_Menu);
    LoggingScene* before = Current(mgr);
    // MakeLoggingScene would build a scene for any value, so the refusal has to come from the
    // manager.
    Current(mgr)->requests = {static_cast<eScene>(9)};
    Frame(mgr);
    Frame(mgr);
    EXPECT_EQ(Current(mgr), before);
}

}  // namespace
