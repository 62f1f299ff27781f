#pragma once
// kite2d::LayerMultiplex: holds several layers (one reference each) and
// shows one of them at a time as its only child. switchTo(n) takes the shown
// layer out of the tree with cleanup (its actions and timers stop) and puts
// layer n in; switchToAndReleaseMe(n) also gives the shown layer up, leaving
// its place in the list empty.
//
// An index outside the list, an emptied place, and giving up the layer about
// to be shown are refused with a log line and change nothing.
//
// Kite thread only.

#include "kite/2d/Layer.h"
#include "kite/base/Vector.h"

#include <cstdarg>
#include <vector>

namespace kite2d {

class LayerMultiplex : public Layer {
public:
    // Window-sized and empty; autoreleased, or null when allocation fails.
    static LayerMultiplex* create();
    // A null-terminated list of layers; the first is shown. Autoreleased,
    // null only when allocation fails.
    static LayerMultiplex* create(Layer* layer, ...);
    static LayerMultiplex* createWithLayer(Layer* layer);
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    LayerMultiplex();
    // Every held layer is cleaned up and given back.
    ~LayerMultiplex() override;

    // "<LayerMultiplex | Tag = %d, Layers = %d" with the number of children
    // (the shown layer), not of held layers.
    std::string getDescription() const override;
    // Content size := the window size; shown index 0; true.
    bool init() override;

    // The first layer and those `params` lists up to a null; layer 0 is
    // shown.
    bool initWithLayers(Layer* layer, va_list params);
    // An empty array shows nothing.
    bool initWithArray(const Vector<Layer*>& layers);

    // Appended and retained (null is refused); not shown.
    void addLayer(Layer* layer);

    // False (logged, nothing changed) for an index that holds no layer.
    bool switchTo(int n);
    // Also refused for n naming the shown layer, which is given up.
    bool switchToAndReleaseMe(int n);

    // The index of the shown layer.
    unsigned int getEnabledLayer() const { return _enabledLayer; }
    // Held layers; an emptied place is null.
    const std::vector<Layer*>& getLayers() const { return _layers; }

protected:
    // True when n names a place that holds a layer.
    bool holdsLayer(int n) const;
    // Takes the shown layer (when there is one) out of the children.
    void hideEnabledLayer();

    unsigned int _enabledLayer = 0;
    // One reference per non-null entry. Not a Vector: a place given up with
    // switchToAndReleaseMe stays, empty, so later indexes keep naming the
    // same layers.
    std::vector<Layer*> _layers;
};

} // namespace kite2d
