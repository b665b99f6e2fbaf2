#pragma once
// The "new payment" sub-menus of charges and employees: one entry per payment category of the
// kind asked, the charge categories narrowed by the kind of document link they are attached to.

#include <functional>

class QObject;
class TBarSubItem;

using TNotifyHandler = std::function<void(QObject *sender)>;

// Refills ASubItem with one button per document category (caption its name, Data a TGUIDItem
// with its id, AOnClick as click handler), ordered by name:
// - ATypeX 16: the categories of employee payments (kind 16);
// - ATypeX 15: the charge categories (kind 15) kept by ATypeLien: 0 all of them, 1 those attached
//   to no document link category, above 1 those attached to a link category of that kind;
// - any other ATypeX: the categories of kinds 15 and 16.
// Nothing happens without a bar manager; a failing read is written to the error log and leaves
// the menu as far as it was filled.
void ChargerMenuCategoriesCharges(int ATypeX, int ATypeLien, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
