// The article document editor's "Charges" tab: the charge documents linked to a purchase
// invoice, an import file or a production document. A charge is typed in the charge document
// editor, which works on FEditChargesInfo instead of a database row; the grid keeps it until the
// document's own save writes it, numbers it and links it inside the same transaction.

#include "documents/ChargesDocument.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace {

const char *const FenetreListeCharges = "TFoKvReglCharges";

// The returned button has no parent yet; ConstruireCharges hands it to the layout.
QPushButton *BoutonCharge(const char *ANom, const char *ATexte, const char *ABulle) {
    auto *b = new QPushButton(QString::fromUtf8(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(QString::fromUtf8(ABulle));
    // Qt makes a push button in a dialog auto-default, so Enter typed in a field could press it.
    // Turning this off means a charge is added or removed only by a deliberate click.
    b->setAutoDefault(false);
    return b;
}

// Turns the wheel over a charge grid into one row down or up.
class TRouletteCharges : public QObject {
public:
    // The grid is the filter's QObject parent, so the filter is destroyed with it and needs no
    // other owner.
    TRouletteCharges(TGridTableView *AView, std::function<void(bool)> AProc)
        : QObject(AView), FProc(std::move(AProc)) {}

protected:
    // Each wheel event counts as one step whatever its size: a delta of -120 or -240 gives one row
    // down, +120 one row up. A purely horizontal movement has a vertical delta of 0 and moves
    // nothing. In every wheel case the event is consumed, so the table doesn't also scroll by
    // itself.
    bool eventFilter(QObject *AObjet, QEvent *AEvent) override {
        if (AEvent->type() != QEvent::Wheel)
            return QObject::eventFilter(AObjet, AEvent);
        const int delta = static_cast<QWheelEvent *>(AEvent)->angleDelta().y();
        if (delta != 0)
            TraiterAction([&] { FProc(delta < 0); });
        return true;
    }

private:
    std::function<void(bool)> FProc;
};

// Raises instead of returning a flag, so a command stops at its first line before touching the
// grid or FEditChargesInfo. Adding, editing and removing call it; the list command doesn't, and
// stays usable on a read-only document.
void LireSeul(bool ALectureSeule) {
    if (ALectureSeule)
        throw Exception(QStringLiteral("Document en lecture seul"));
}

} // namespace

void TFrBaseDocArt::ConstruireCharges(TLayoutGroup *AOnglet) {
    Fviewcharges = new TGridTableView(this);
    Fviewcharges->setObjectName(QStringLiteral("viewcharges"));
    ChargesDocument::ConstruireGrille(Fviewcharges);
    Fviewcharges->OnCellDblClick = [this](TGridTableView *, int ARecord, TGridColumn *) {
        TraiterAction([&] { viewchargesDblClick(ARecord); });
    };
    auto *roulette = new TRouletteCharges(Fviewcharges,
                                          [this](bool ADown) { viewChargesMouseWheel(Fviewcharges, ADown); });
    // The filter sits on the viewport because that is the widget of a Qt item view that receives
    // the wheel events; on the outer grid it would not see them first.
    Fviewcharges->Table()->viewport()->installEventFilter(roulette);

    TLayoutGroup *boutons = AOnglet->AddLigne(QStringLiteral("grpBoutonsCharges"));
    struct TBouton {
        const char *nom, *texte, *bulle;
        void (TFrBaseDocArt::*action)();
    };
    // One table feeds both the buttons and the context menu, so a command added here appears in
    // both, in this order. The separator goes just before the list command, which is recognised by
    // its method and not by its position.
    const TBouton liste[] = {
        {"btAjoutCharges", "Ajouter", "Ajouter une nouvelles charges", &TFrBaseDocArt::btAjoutChargesClick},
        {"btSuppCharges", "Supprimer", "Supprimer cette charge", &TFrBaseDocArt::btSuppChargesClick},
        {"btEditCharge", "Editer", "Editer cette charge", &TFrBaseDocArt::btEditChargeClick},
        {"btListeCharges", "Liste", "Liste des charges enrengistrées", &TFrBaseDocArt::btListeChargesClick},
    };
    auto *menu = new QMenu(Fviewcharges);
    Fviewcharges->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const TBouton &b : liste) {
        QPushButton *bouton = BoutonCharge(b.nom, b.texte, b.bulle);
        // Copied out of the row because the lambdas outlive this local array; capturing b by
        // reference would leave them reading a destroyed table.
        const auto action = b.action;
        connect(bouton, &QPushButton::clicked, this,
                [this, action] { TraiterAction([&] { (this->*action)(); }); });
        boutons->AddItem(QLatin1String("itm") + QLatin1String(b.nom), bouton)->SetShowCaption(false);
        if (action == &TFrBaseDocArt::btListeChargesClick)
            menu->addSeparator();
        QAction *a = menu->addAction(QString::fromUtf8(b.texte));
        a->setToolTip(QString::fromUtf8(b.bulle));
        connect(a, &QAction::triggered, this, [this, action] { TraiterAction([&] { (this->*action)(); }); });
    }
    // The signal gives a position relative to the grid, while a popup menu expects screen
    // coordinates, hence the mapping.
    connect(Fviewcharges, &QWidget::customContextMenuRequested, menu,
            [menu, v = Fviewcharges](const QPoint &APos) { menu->popup(v->mapToGlobal(APos)); });
    TLayoutItem *grille = AOnglet->AddItem(QStringLiteral("itmviewcharges"), Fviewcharges);
    grille->SetShowCaption(false);
    grille->SetAlignHorz(ahClient);

    // Created empty: ChoisirCategorieCharge refills it at each use with the categories permitted
    // at that moment.
    FPopupMenuCharge = new QMenu(this);
    FPopupMenuCharge->setObjectName(QStringLiteral("PopupMenuCharge"));
}

// ---------------------------------------------------------------------------------------------
// Loading and totals

void TFrBaseDocArt::AfficherCharges() {
    // The charges are read only when the lines module supports them; otherwise the tab is hidden
    // and its grid isn't loaded.
    TLayoutGroup *onglet = Onglet(QStringLiteral("TabGrpCharges"));
    const bool visible = FmodListfact->SupportCharges();
    onglet->SetVisible(visible);
    if (visible)
        ChargerCharges(Fviewcharges, FmodListfact->TypelienCharge());
}

// The listed ids are added to FChargesListees, not substituted, so loading a second grid with
// another link kind keeps those of the first. The filters applied to a recovery copy rely on that
// set. The distribution is then recomputed from the rows just loaded, if the module has a
// calculator.
void TFrBaseDocArt::ChargerCharges(TGridTableView *AView, int ATypeLien) {
    FChargesListees.unite(ChargesDocument::Charger(AView, ATypeLien, InfoParams()->Id()));
    if (TCalCulDistribCharge *c = FmodListfact->Charges())
        c->CalCulChargesModule(ChargesDocument::LignesCalcul(AView), ATypeLien);
}

// Reads the grid itself, so a row must be written or removed before this call. It works on the
// tab's own grid and link kind, whichever grid the caller changed; ChargeModifiee is the hook that
// receives the caller's link kind.
void TFrBaseDocArt::RecalculerCharges() {
    if (TCalCulDistribCharge *c = FmodListfact->Charges())
        c->CalCulChargesModule(ChargesDocument::LignesCalcul(Fviewcharges), FmodListfact->TypelienCharge());
    ActualiseMontantsLater();
}

// ---------------------------------------------------------------------------------------------
// Creating a charge

void TFrBaseDocArt::ChoisirCategorieCharge(TGridTableView *AView, int ATypeLien) {
    FPopupMenuCharge->clear();
    for (const ChargesDocument::TCategorieCharge &c :
         ChargesDocument::CategoriesPermises(ATypeLien, InfoParams()->CodeCat())) {
        QAction *a = FPopupMenuCharge->addAction(c.Nom);
        // The tooltip carries the category id as text, and both the single-choice path and
        // MenuCategorieChargeClick parse it back. Replacing it with a readable hint would break
        // the choice.
        a->setToolTip(GuidToText(c.Id));
        connect(a, &QAction::triggered, this,
                [this, a] { TraiterAction([&] { MenuCategorieChargeClick(a); }); });
    }
    const QList<QAction *> items = FPopupMenuCharge->actions();
    if (items.isEmpty())
        return;
    // With one permitted category the menu is skipped and the editor opens at once; with none,
    // nothing happens; with two or more, the user chooses.
    if (items.size() == 1) {
        TGUID id;
        TryTextToGuid(items.first()->toolTip(), id);
        CreateCharges(AView, ATypeLien, id);
        return;
    }
    // The popup returns before any choice is made, so the target grid and link kind are kept here
    // until the click.
    FCurrenViewCharges = AView;
    FCurrenLienCharges = ATypeLien;
    // Not modal: the choice comes back through MenuCategorieChargeClick.
    FPopupMenuCharge->popup(QCursor::pos());
}

void TFrBaseDocArt::MenuCategorieChargeClick(QObject *ASender) {
    auto *item = qobject_cast<QAction *>(ASender);
    TGUID id;
    if (!item || !TryTextToGuid(item->toolTip(), id) || id.IsEmpty() || !FCurrenViewCharges ||
        FCurrenLienCharges < 1)
        return;
    // The pending target is copied and cleared before the editor opens, so a choice is used once
    // and nothing stale remains if the editor is cancelled or raises.
    TGridTableView *view = FCurrenViewCharges;
    const int lien = FCurrenLienCharges;
    FCurrenViewCharges = nullptr;
    FCurrenLienCharges = 0;
    CreateCharges(view, lien, id);
}

// Starts from a blank record, fills it with the proposals and lets the editor work on it directly.
// The grid gets a row only once the editor is confirmed, so giving up leaves the grid and the
// totals as they were.
void TFrBaseDocArt::CreateCharges(TGridTableView *AView, int ATypeLien, const TGUID &ACategorie) {
    FEditChargesInfo = TinfoCharge();
    FEditChargesInfo.fTypelIaison = ATypeLien;
    FEditChargesInfo.fCodecat = ACategorie;
    FEditChargesInfo.fDatefact = FChargeDateInit;
    FEditChargesInfo.fNumfact = FchargeNumInit;
    FEditChargesInfo.fMontantHt = FChargeHtInit;
    FEditChargesInfo.FTva = FchargeTvaInit;
    FEditChargesInfo.FTTC = FChargeTTCInit;
    // The proposals are reset before the editor opens, so they are spent even if the user cancels.
    // A derived editor must set them again before each creation.
    FChargeDateInit = 0;
    FchargeNumInit.clear();
    FChargeHtInit = FchargeTvaInit = FChargeTTCInit = 0;

    FEditChargesInfo.FTypeCharge =
        ChargesDocument::ParQuantite(ATypeLien, InfoParams()->CodeCat(), ACategorie);
    const TGUID catTiers = ChargesDocument::CategorieTiers(ATypeLien);
    const TGUID tiers = ChargesDocument::TiersPropose(catTiers);
    // The editor receives a pointer to the frame's single FEditChargesInfo, so nothing else may
    // reuse that record while it is open. With a proposed third party it is preset; without one,
    // only the third-party category is given.
    const bool ok = OuvrirEditeurCharge(ACategorie, [this, catTiers, tiers](TDocInfoParams &p) {
        p.SetEditChargeInfo(&FEditChargesInfo);
        if (!tiers.IsEmpty())
            p.SetCodeCli(tiers);
        else
            p.SetCatCliCharges(catTiers);
    });
    if (!ok)
        return;
    // The order matters: the row must exist to be written, and must be written before the totals
    // read the grid.
    const int ligne = ChargesDocument::AjouterLigne(AView);
    EcrireInfoCharge(AView, ligne);
    ChargeModifiee(ATypeLien);
    RecalculerCharges();
}

bool TFrBaseDocArt::OuvrirEditeurCharge(const TGUID &ACategorie, const TFillDocInfoParamsProc &ARemplir) {
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT typex FROM catfacture WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACategorie);
    q->Execute();
    // Covers both a category absent from the table and one whose document kind has no registered
    // action; either way the user is told and the caller sees a cancel.
    if (q->Eof() || !Docs().ActionByTypeX(q->AsInt32(0))) {
        // The charge document editor comes with the treasury windows.
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Saisie des charges")));
        return false;
    }
    // The callback holds a reference to this local, and the flag is read as soon as GetNewDocument
    // returns. The editor must therefore be finished by then; a non-modal opening would break
    // this.
    bool confirme = false;
    GetNewDocument(ACategorie, ARemplir, [&confirme](TDocInfoParams &) { confirme = true; });
    return confirme;
}

// ---------------------------------------------------------------------------------------------
// A row and the record

void TFrBaseDocArt::LireInfoCharge(TGridTableView *AView, int ARow) {
    ChargesDocument::LireLigne(AView, ARow, FEditChargesInfo);
}

// The document is marked modified only when the record says the user changed it, so confirming an
// untouched charge doesn't by itself call for a save.
void TFrBaseDocArt::EcrireInfoCharge(TGridTableView *AView, int ARow) {
    ChargesDocument::EcrireLigne(AView, ARow, FEditChargesInfo);
    if (FEditChargesInfo.Fmodifuser)
        SetModifiedByUser(true);
    AView->SetFocusedRecordIndex(ARow);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrBaseDocArt::btAjoutChargesClick() {
    LireSeul(Getreadonly());
    ChoisirCategorieCharge(Fviewcharges, FmodListfact->TypelienCharge());
}

void TFrBaseDocArt::btEditChargeClick() {
    LireSeul(Getreadonly());
    const int ligne = ChargesDocument::LigneCourante(Fviewcharges);
    if (ligne < 0)
        return;
    LireInfoCharge(Fviewcharges, ligne);
    // Taken by value before the editor opens, since it works on the very record they come from.
    const TGUID code = FEditChargesInfo.fCode;
    const TGUID tiers = FEditChargesInfo.fCodeCli;
    const TDateTime date = FEditChargesInfo.fDatefact;
    const bool ok = OuvrirEditeurCharge(FEditChargesInfo.fCodecat, [this, tiers, date](TDocInfoParams &p) {
        p.SetEditChargeInfo(&FEditChargesInfo);
        p.SetCodeCli(tiers);
        p.SetDateDocImpose(date);
    });
    if (!ok)
        return;
    // The row keeps its identity whatever the editor left in the record: a saved charge keeps its
    // id, and one not yet saved keeps its empty code.
    FEditChargesInfo.fCode = code;
    EcrireInfoCharge(Fviewcharges, ligne);
    ChargeModifiee(FmodListfact->TypelienCharge());
    RecalculerCharges();
}

void TFrBaseDocArt::btSuppChargesClick() {
    LireSeul(Getreadonly());
    const int ligne = ChargesDocument::LigneCourante(Fviewcharges);
    if (ligne < 0)
        return;
    if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer cette charge?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    SetModifiedByUser(true);
    // The record must be read before the row is removed, as the id comes from it.
    LireInfoCharge(Fviewcharges, ligne);
    // An empty code means a charge that was never saved, which simply leaves the grid. A saved one
    // is queued, once, for SupprimerChargesRetirees.
    if (!FEditChargesInfo.fCode.IsEmpty() && !FDeletedCharges.contains(FEditChargesInfo.fCode))
        FDeletedCharges.append(FEditChargesInfo.fCode);
    ChargesDocument::SupprimerLigne(Fviewcharges, ligne);
    RecalculerCharges();
}

void TFrBaseDocArt::btListeChargesClick() {
    OuvrirFenetreDocument(QLatin1String(FenetreListeCharges), QStringLiteral("Liste des charges"),
                          [](TCustomInfoParams &p) {
                              p.SetTypeX(15);
                              // The operation kind is the document kind set above plus the link
                              // constant, which is also passed on its own as TypeLien; the values
                              // must stay consistent.
                              p.SetTypeOper(15 + ChargesDocument::LienAutresCharges);
                              p.SetChamp(QStringLiteral("title"), QStringLiteral("Autres Charges"));
                              p.SetChamp(QStringLiteral("TypeLien"), ChargesDocument::LienAutresCharges);
                          });
}

// ARecord only tells whether a row was hit; the edit itself works on the grid's current row.
void TFrBaseDocArt::viewchargesDblClick(int ARecord) {
    if (ARecord >= 0 && ARecord < ChargesDocument::NombreLignes(Fviewcharges))
        btEditChargeClick();
}

void TFrBaseDocArt::viewChargesMouseWheel(TGridTableView *AView, bool ADown) {
    const int lignes = ChargesDocument::NombreLignes(AView);
    // Needed before the clamp, whose upper bound would be -1 on an empty grid, below its lower
    // bound.
    if (lignes == 0)
        return;
    const int focus = AView->FocusedRecordIndex();
    // With 5 rows, going down from 4 gives 5, clamped back to 4, and going up from 0 stays at 0.
    // Without a focused row, either direction goes to row 0.
    const int cible = focus < 0 ? 0 : std::clamp(focus + (ADown ? 1 : -1), 0, lignes - 1);
    AView->SetFocusedRecordIndex(cible);
}

// ---------------------------------------------------------------------------------------------
// Saving and recovery

void TFrBaseDocArt::SupprimerChargesRetirees() {
    // On the saving connection: the soft delete belongs to the save's transaction.
    ChargesDocument::SupprimerRetirees(FDeletedCharges, {ModFact()->Facture()->Database(), InfoParams()->Id(),
                                                         InfoParams()->CodePeriode(), InfoParams()->mag()});
}

// Writes through the same connection as the document, so the charges belong to its transaction.
// The ids of the newly written charges join FChargesListees; otherwise a recovery copy taken later
// would have them dropped as unknown.
void TFrBaseDocArt::SauverCharges(TGridTableView *AView) {
    const QList<TGUID> nouvelles =
        ChargesDocument::Sauver(AView, {ModFact()->Facture()->Database(), InfoParams()->Id(),
                                        InfoParams()->CodePeriode(), InfoParams()->mag()});
    for (const TGUID &id : nouvelles)
        FChargesListees.insert(id);
}

void TFrBaseDocArt::FiltrerLignesRecuperees(TGridTableView *AView) {
    // Goes from the last row to the first because removing a row shifts those after it: dropping
    // row 2 of 4 moves row 3 to 2, already checked.
    for (int r = ChargesDocument::NombreLignes(AView) - 1; r >= 0; --r) {
        // A local record, so that filtering doesn't overwrite FEditChargesInfo.
        TinfoCharge c;
        ChargesDocument::LireLigne(AView, r, c);
        // A row with an empty code was typed but not saved; it names no existing charge and is
        // kept.
        if (c.fCode.IsEmpty() || FChargesListees.contains(c.fCode))
            continue;
        ErrorSink::Journaliser(
            Exception(QStringLiteral("Charge inconnue de ce document ignorée : ") + GuidToText(c.fCode)),
            QStringLiteral("Récupération des charges"));
        ChargesDocument::SupprimerLigne(AView, r);
    }
}

// The document's charges must have been loaded through ChargerCharges beforehand: with
// FChargesListees empty, every saved charge in the copy would be dropped.
void TFrBaseDocArt::FiltrerChargesRecuperees() {
    // A recovery file is text on disk: an id it names counts only when this document listed it,
    // so that an edited file cannot make the save touch another document's charges.
    QList<TGUID> supprimees;
    for (const TGUID &id : std::as_const(FDeletedCharges))
        if (FChargesListees.contains(id))
            supprimees.append(id);
        else
            ErrorSink::Journaliser(
                Exception(QStringLiteral("Charge supprimée inconnue de ce document ignorée : ") +
                          GuidToText(id)),
                QStringLiteral("Récupération des charges"));
    FDeletedCharges = supprimees;
    FiltrerLignesRecuperees(Fviewcharges);
    // The distribution is recomputed from the rows that remain, and only when the tab is shown,
    // that is when this document supports charges. Unlike RecalculerCharges, this doesn't ask for
    // the amounts to be refreshed.
    if (Onglet(QStringLiteral("TabGrpCharges"))->Visible())
        if (TCalCulDistribCharge *c = FmodListfact->Charges())
            c->CalCulChargesModule(ChargesDocument::LignesCalcul(Fviewcharges),
                                   FmodListfact->TypelienCharge());
}
