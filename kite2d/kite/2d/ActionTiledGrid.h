#pragma once
// The tile effects: tiled-grid actions that rewrite the tiles of their grid
// node's TiledGrid3D from their original places every update. Shaky and
// shattered tiles jitter by whole offsets in [-range, range - 1]; shuffled
// tiles slide to a seeded random permutation; the fade-outs shrink tiles to
// nothing in a direction; TurnOffTiles switches tiles off in a seeded random
// order; waves and jumps move tiles in z; SplitRows and SplitCols slide
// alternate rows or columns a window's width or height apart.
//
// Random numbers come from the C library's rand(), reseeded with srand at
// each start of ShuffleTiles and TurnOffTiles (unless the seed is
// UINT_MAX), so one seed gives one order on every run. A range under 1 is
// refused (the offset divides by it). Kite thread only.

#include "kite/2d/ActionGrid.h"

#include <memory>

namespace kite2d {

class ShakyTiles3D : public TiledGrid3DAction {
public:
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);
    ShakyTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShakyTiles3D() = default;
    int _randrange = 0;
    bool _shakeZ = false;
};

class ShatteredTiles3D : public TiledGrid3DAction {
public:
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);
    ShatteredTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShatteredTiles3D() = default;
    int _randrange = 0;
    bool _once = false;
    bool _shatterZ = false;
};

struct Tile {
    Vec2 position;
    Vec2 startPosition;
    Size delta;
};

class ShuffleTiles : public TiledGrid3DAction {
public:
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    ShuffleTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    void shuffle(unsigned int* array, unsigned int len);
    Size getDelta(const Size& pos) const;
    void placeTile(const Vec2& pos, Tile* tile);

    unsigned int getTilesCount() const { return _tilesCount; }
    const unsigned int* getTilesOrder() const { return _tilesOrder.get(); }

protected:
    ShuffleTiles() = default;
    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::unique_ptr<unsigned int[]> _tilesOrder;
    std::unique_ptr<Tile[]> _tiles;
};

class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, const Size& gridSize);
    FadeOutTRTiles* clone() const override;
    void update(float time) override;

    // 0: the tile is off; 1 or more: fully on; between: shrunk.
    virtual float testFunc(const Size& pos, float time);
    virtual void transformTile(const Vec2& pos, float distance);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

protected:
    FadeOutTRTiles() = default;
};

class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);
    FadeOutBLTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutBLTiles() = default;
};

class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);
    FadeOutUpTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;

protected:
    FadeOutUpTiles() = default;
};

class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);
    FadeOutDownTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutDownTiles() = default;
};

class TurnOffTiles : public TiledGrid3DAction {
public:
    static TurnOffTiles* create(float duration, const Size& gridSize);
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    TurnOffTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    void shuffle(unsigned int* array, unsigned int len);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    unsigned int getTilesCount() const { return _tilesCount; }
    const unsigned int* getTilesOrder() const { return _tilesOrder.get(); }

protected:
    TurnOffTiles() = default;
    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::unique_ptr<unsigned int[]> _tilesOrder;
};

class WavesTiles3D : public TiledGrid3DAction {
public:
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    WavesTiles3D* clone() const override;
    void update(float time) override;

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

protected:
    WavesTiles3D() = default;
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

class JumpTiles3D : public TiledGrid3DAction {
public:
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
    JumpTiles3D* clone() const override;
    void update(float time) override;

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

protected:
    JumpTiles3D() = default;
    unsigned int _jumps = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

class SplitRows : public TiledGrid3DAction {
public:
    static SplitRows* create(float duration, unsigned int rows);
    bool initWithDuration(float duration, unsigned int rows);
    SplitRows* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SplitRows() = default;
    unsigned int _rows = 0;
    Size _winSize;
};

class SplitCols : public TiledGrid3DAction {
public:
    static SplitCols* create(float duration, unsigned int cols);
    bool initWithDuration(float duration, unsigned int cols);
    SplitCols* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SplitCols() = default;
    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace kite2d
