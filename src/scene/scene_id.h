#pragma once

// A fixed underlying type, so that any int the game is handed (also one that names no scene, which
// the scene manager ignores) is a valid value of the type.
enum eScene : int {
    eScene_Menu = 1,
    eScene_Game = 2,
    eScene_Config = 3,
    eScene_Result = 4,
    eScene_None = 5,
};
