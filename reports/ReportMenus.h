#pragma once
// The report sub-menus of the ribbon: the report models of one class that the user's group may
// use, each entry opening the model.

#include <functional>

class QObject;
class TBarSubItem;
struct TGUID;

using TNotifyHandler = std::function<void(QObject *sender)>;

// Refills ASubItem with one button per report model of the class AClass not hidden from the
// current user's group (caption its title, Data a TGUIDItem with the model's id, AOnClick as
// click handler), ordered by title. Answers whether the sub-menu holds at least one entry; false
// without a sub-menu or bar manager. A failing read is written to the error log, the menu keeping
// what was filled.
bool RemplirMenuRapports(const TGUID &AClass, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
