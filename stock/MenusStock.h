#pragma once
// The stock and production commands: the handlers of the catalogue's "stock." and "production."
// list actions, and the click handlers of the main window's "Stock mag" gallery (one entry per
// store) and "Nouv production" sub-menu (one entry per production category). Each entry is a
// ribbon button whose data holds the id of its store or category; any other sender, or an empty
// id, opens nothing.

class QObject;

class TVelmorMenusStock {
public:
    TVelmorMenusStock() = delete;
    // The stock state of the clicked store; Ctrl held opens another window.
    static void StockMagasin(QObject *Sender);
};

class TVelmorMenusProduction {
public:
    TVelmorMenusProduction() = delete;
    // The production record on a new record of the clicked production category.
    static void NouvelleFiche(QObject *Sender);
};
