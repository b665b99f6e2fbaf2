#pragma once
// What the production screens share: the order of a list's own buttons.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <initializer_list>

class TBar;
class TBarItem;

// Moves a list's own buttons, in order, before the buttons every list has, so that they stay in
// sight on a narrow screen.
void PlacerEnTete(TBar *ABar, std::initializer_list<TBarItem *> AItems);
