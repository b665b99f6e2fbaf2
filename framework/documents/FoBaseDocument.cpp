/*
 * Gives a document window its editing frame and runs the pop-up that picks one entry out of
 * several. Loaded builds the frame from the class that GetFrameClass returns for the window's
 * parameters, and validation is then handed to that frame. TChoixItems does all its work in its
 * constructor: the answer callback runs before the constructor returns, at most once, and not at
 * all when the menu is closed without a choice.
 */
#include "framework/documents/FoBaseDocument.h"

#include "framework/Formes.h"
#include "framework/documents/FrBaseDocument.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QEventLoop>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

// ---------------------------------------------------------------------------------------------
// TfoCustomDocument

TfoCustomDocument::TfoCustomDocument(QWidget *AOwner) : TFoBase(AOwner) {
    setWindowTitle(QStringLiteral("Document"));
}

TFrBaseDoc *TfoCustomDocument::DocFrame() {
    return dynamic_cast<TFrBaseDoc *>(GetFrame());
}

TDocInfoParams *TfoCustomDocument::InfoParams() {
    return dynamic_cast<TDocInfoParams *>(GetInfoParams());
}

void TfoCustomDocument::btValiderClick() {
    if (TFrBaseDoc *f = DocFrame())
        f->SauverDocEtQuitter();
    else
        TFoBase::btValiderClick();
}

void TfoCustomDocument::Loaded() {
    // A frame already in place is kept, so a repeated call does not add a second one to the
    // layout.
    if (GetFrame())
        return;
    if (TFrBaseFicheClass cls = GetFrameClass(Xinfo())) {
        FFrame = cls(this);
        TLayoutItem *item = Layout()->Root()->AddItem(QStringLiteral("itmFrame"), FFrame, QString(), 0);
        item->SetShowCaption(false);
        item->SetAlignHorz(ahClient);
        item->SetAlignVert(avClient);
    }
}

// ---------------------------------------------------------------------------------------------
// TChoixItems

namespace {
// The pointer form of any_cast gives nullptr instead of throwing when the entry holds another
// type; callers skip such entries.
const TGUIDItem *GuidItem(const std::any &AObject) {
    return std::any_cast<TGUIDItem>(&AObject);
}
} // namespace

TChoixItems::TChoixItems(const TChoixItemList *Aitems, TPopupClickReponse Areponse)
    : Freponse(std::move(Areponse)) {
    if (!Aitems || Aitems->isEmpty())
        return;
    if (Aitems->size() == 1) {
        if (const TGUIDItem *g = GuidItem(Aitems->first().second); g && Freponse)
            Freponse(g->Id);
        return;
    }
    QWidget *owner = FormesMainForm() ? FormesMainForm() : QApplication::activeWindow();
    auto menu = std::make_unique<QMenu>(owner);
    for (const TChoixItem &it : *Aitems) {
        const TGUIDItem *g = GuidItem(it.second);
        if (!g)
            continue;
        QAction *a = menu->addAction(it.first);
        // The tooltip carries the id to MenuClick, which parses it back, so its text must remain a
        // plain GUID.
        a->setToolTip(GUIDToString(g->Id));
        QObject::connect(a, &QAction::triggered, a, [this, a] { MenuClick(a); });
    }
    QEventLoop loop;
    QObject::connect(menu.get(), &QMenu::aboutToHide, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    menu->popup(QCursor::pos());
    // The chosen entry's click is handled before the loop ends; a menu closed without a choice
    // ends it as well.
    if (menu->isVisible())
        loop.exec();
    QCoreApplication::processEvents();
    // FChoisi, not an empty FChoix, tells whether an entry was clicked.
    if (FChoisi && Freponse)
        Freponse(FChoix);
}

void TChoixItems::MenuClick(QObject *Sender) {
    auto *a = qobject_cast<QAction *>(Sender);
    if (!a)
        return;
    FChoix = TextToGuidDef(a->toolTip(), TGUID());
    FChoisi = true;
}
