#pragma once
// What the production screens share: the message of a list whose grid could not be filled or
// restored, and the order of a list's own buttons.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <exception>
#include <initializer_list>

// The message shown when a production list cannot show its rows: the cause, then what to do.
QString MessageErreurListeProduction(const std::exception &e);

class TBar;
class TBarItem;

// Moves a list's own buttons, in order, before the buttons every list has, so that they stay in
// sight on a narrow screen.
void PlacerEnTete(TBar *ABar, std::initializer_list<TBarItem *> AItems);
