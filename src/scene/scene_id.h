#pragma once

enum eScene {
    eScene_Menu = 1,
    eScene_Game = 2,
    eScene_Config = 3,
    eScene_Result = 4,
    eScene_None = 5,
};
