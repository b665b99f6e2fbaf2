#pragma once
// The click handlers of the ribbon's sub-menus of new documents, articles and third parties and of
// its report sub-menus. Each entry is a button whose data holds the id of a category or of a
// report model; the handler starts the matching record or report. The shell installs them as the
// ribbon's category handlers when it loads.

class QObject;

class TVelmorMenusDocuments {
public:
    TVelmorMenusDocuments() = delete;

    // A new document of the category of the clicked entry (a ribbon button with its category as
    // data, or a pop-up menu entry whose hint is the category's id); nothing without category.
    static void NouveauDocument(QObject *Sender);
    // The article record on a new article of the clicked category (the empty one without data).
    static void NouvelArticle(QObject *Sender);
    // The third-party record on a new third party of the clicked category.
    static void NouveauTiers(QObject *Sender);
    // The report model of the clicked ribbon button; any other sender raises EInvalidCast
    // (shell/ActionsRegistry.h).
    static void OuvrirRapport(QObject *Sender);
};
