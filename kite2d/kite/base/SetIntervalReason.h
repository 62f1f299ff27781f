#pragma once
// Who changes the frame interval handed to the application (the Director
// passes BY_GAME from its one-argument setter, BY_ENGINE when it starts or
// resumes its animation, BY_DIRECTOR_PAUSE when it pauses).

namespace kite2d {

enum class SetIntervalReason : int {
    BY_GAME = 0,
    BY_ENGINE = 1,
    BY_SYSTEM = 2,
    BY_SCENE_CHANGE = 3,
    BY_DIRECTOR_PAUSE = 4,
};

} // namespace kite2d
