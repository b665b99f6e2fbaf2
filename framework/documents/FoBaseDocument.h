#pragma once
// TfoCustomDocument: the window every document editor derives from. It hosts a document frame
// (TFrBaseDoc) over document parameters; a derived editor window only names its frame class
// and its parameters class. TChoixItems: a short list of named GUIDs shown as a pop-up menu at
// the mouse; the chosen GUID goes to a callback.

#include "framework/FoBase.h"
#include "framework/documents/DocInfoParams.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <any>
#include <functional>
#include <utility>

class TFrBaseDoc;

class TfoCustomDocument : public TFoBase {
public:
    explicit TfoCustomDocument(QWidget *AOwner = nullptr);

    // The frame when it is a document frame, else nullptr.
    TFrBaseDoc *DocFrame();
    // The window's parameters as document parameters (nullptr when they are not).
    TDocInfoParams *InfoParams();

    // Saves the document and closes the window; a record frame (an editor that is no document
    // frame) validates as any window does: its BoutonOk, the window kept open on an error.
    void btValiderClick() override;

protected:
    // The frame goes into the item "itmFrame", above the inherited "Valider" item.
    void Loaded() override;
};

// The callback of a choice; receives the chosen GUID.
using TPopupClickReponse = std::function<void(const TGUID &AChoix)>;
// One entry: the text shown and its object (a TGUIDItem for an entry that can be chosen).
using TChoixItem = std::pair<QString, std::any>;
using TChoixItemList = QList<TChoixItem>;

class TChoixItems {
public:
    // Runs the whole choice: one item answers at once without a menu; several show the menu at
    // the mouse and wait until an entry is chosen or the menu closes. A null list does nothing.
    TChoixItems(const TChoixItemList *Aitems, TPopupClickReponse Areponse);

    bool Choisi() const { return FChoisi; }
    const TGUID &Choix() const { return FChoix; }
    // The click handler of the menu entries: the GUID is read from the entry's hint.
    void MenuClick(QObject *Sender);

private:
    TPopupClickReponse Freponse;
    TGUID FChoix;
    bool FChoisi = false;
};
