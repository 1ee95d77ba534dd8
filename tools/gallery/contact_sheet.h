#pragma once
// Contact sheets of the game's generated creature, item, portrait and combat
// art, for looking at all of it at once. bundleRoot is the folder holding
// assets/ (a build's bin/). Needs a QGuiApplication for the captions.
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

// Named pages: the sprite sheets by map layer (each on its layer's ground and
// on a dark panel), the item icons, the portraits and the combat art.
std::vector<std::pair<QString, QImage>> renderArtContactSheets(const QString& bundleRoot);
