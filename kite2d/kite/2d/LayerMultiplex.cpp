/*
 * Keeps a list of layers and puts one of them at a time into the node tree. The list's own
 * reference keeps a hidden layer alive after removeChild, so it can be shown again by index.
 * _enabledLayer says which place is the child, so a switch takes the old layer out before changing
 * it.
 */
#include "kite/2d/LayerMultiplex.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"

#include <new>

namespace kite2d {

LayerMultiplex::LayerMultiplex() = default;

LayerMultiplex::~LayerMultiplex() {
    // Each layer is cleaned up before the first one is released. The list is then swapped out, so
    // anything a release sets off finds _layers empty and not half freed.
    for (Layer* layer : _layers)
        if (layer)
            layer->cleanup();
    std::vector<Layer*> layers;
    layers.swap(_layers);
    for (Layer* layer : layers)
        if (layer)
            layer->release();
}

LayerMultiplex* LayerMultiplex::create() {
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (multiplex && multiplex->init()) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex* LayerMultiplex::create(Layer* layer, ...) {
    va_list params;
    va_start(params, layer);
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (multiplex) {
        multiplex->initWithLayers(layer, params);
        multiplex->autorelease();
    }
    va_end(params);
    return multiplex;
}

// The null ends the argument list that initWithLayers reads.
LayerMultiplex* LayerMultiplex::createWithLayer(Layer* layer) { return create(layer, nullptr); }

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers) {
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (multiplex == nullptr)
        return nullptr;
    multiplex->initWithArray(layers);
    multiplex->autorelease();
    return multiplex;
}

bool LayerMultiplex::init() {
    if (_director)
        setContentSize(_director->getWinSize());
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithLayers(Layer* layer, va_list params) {
    if (_director)
        setContentSize(_director->getWinSize());
    _layers.reserve(5);
    addLayer(layer);
    // A null first layer is already the end of the list; reading on would go past the arguments
    // given.
    if (layer) {
        for (Layer* next = va_arg(params, Layer*); next != nullptr; next = va_arg(params, Layer*))
            addLayer(next);
    }
    _enabledLayer = 0;
    if (holdsLayer(0))
        addChild(_layers[0]);
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers) {
    if (_director)
        setContentSize(_director->getWinSize());
    _layers.reserve(static_cast<size_t>(layers.size()));
    for (Layer* layer : layers)
        addLayer(layer);
    _enabledLayer = 0;
    if (holdsLayer(0))
        addChild(_layers[0]);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer) {
    if (layer == nullptr) {
        log("LayerMultiplex::addLayer: a null layer is refused");
        return;
    }
    layer->retain();
    _layers.push_back(layer);
}

bool LayerMultiplex::holdsLayer(int n) const {
    return n >= 0 && static_cast<size_t>(n) < _layers.size() && _layers[static_cast<size_t>(n)] != nullptr;
}

void LayerMultiplex::hideEnabledLayer() {
    if (holdsLayer(static_cast<int>(_enabledLayer)))
        removeChild(_layers[_enabledLayer], true);
}

bool LayerMultiplex::switchTo(int n) {
    if (!holdsLayer(n)) {
        log("LayerMultiplex::switchTo: no layer at index %d (%zu places)", n, _layers.size());
        return false;
    }
    // Must run before _enabledLayer changes, since it finds the layer to remove there. Asking for
    // the layer already shown passes too: it is removed with cleanup and added again.
    hideEnabledLayer();
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(_layers[_enabledLayer]);
    return true;
}

bool LayerMultiplex::switchToAndReleaseMe(int n) {
    if (!holdsLayer(n)) {
        log("LayerMultiplex::switchToAndReleaseMe: no layer at index %d (%zu places)", n, _layers.size());
        return false;
    }
    // Going on would empty the very place that addChild reads below.
    if (static_cast<unsigned int>(n) == _enabledLayer) {
        log("LayerMultiplex::switchToAndReleaseMe: layer %d is the one shown and would be given up", n);
        return false;
    }
    if (holdsLayer(static_cast<int>(_enabledLayer))) {
        Layer* shown = _layers[_enabledLayer];
        removeChild(shown, true);
        // Emptied before the release, which may destroy the layer, so the list does not keep a
        // dead pointer. With layers A, B, C and A shown, n = 2 leaves {null, B, C} and index 2;
        // switchTo(0) is refused from then on.
        _layers[_enabledLayer] = nullptr;
        shown->release();
    }
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(_layers[_enabledLayer]);
    return true;
}

std::string LayerMultiplex::getDescription() const {
    return StringUtils::format("<LayerMultiplex | Tag = %d, Layers = %d", _tag, static_cast<int>(_children.size()));
}

} // namespace kite2d
