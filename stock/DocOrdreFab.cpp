/*
 * Edits a manufacturing order on top of the production editor: it adds a group with the status,
 * two planned dates and the action buttons, and keeps them in a facture_ordre_fab row tied to the
 * document's id. Opening a document loads that row into FStatutOF, FVerrouilleOF and
 * FCodeProdLien, and AfficherStatutOF then derives the visible buttons and the read-only state
 * from the first two. A status click passes through ChangerStatutOF: rights, question, save when
 * needed, then the database function, whose answer replaces both fields. Planned dates travel with
 * the ordinary save, while status and lock are never written by it.
 */
#include "stock/DocOrdreFab.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QPushButton>

namespace {

const QString kChargerOrdreFab = QStringLiteral(
    "SELECT O.statut, O.date_debut_prev, O.date_fin_prev, O.date_debut_reel, O.date_fin_reel,\r\n"
    "       O.verrouille, O.codeprod_id\r\n"
    "FROM facture_ordre_fab O\r\n"
    "WHERE O.facture_id = :id");

// The status and the lock belong to public.of_changer_statut; the linked production to the rule
// that follows the production's link: writing back the value read at opening would undo a
// production generated meanwhile.
const QString kEnregistrerOrdreFab = QStringLiteral(
    "INSERT INTO facture_ordre_fab (facture_id, codeperiode_id, date_debut_prev, date_fin_prev, codeprod_id, "
    "datemodif)\r\n"
    "VALUES (:facture_id, :codeperiode_id, :date_debut_prev, :date_fin_prev, :codeprod_id, "
    "CURRENT_TIMESTAMP)\r\n"
    "ON CONFLICT (facture_id) DO UPDATE SET\r\n"
    "  date_debut_prev = EXCLUDED.date_debut_prev,\r\n"
    "  date_fin_prev = EXCLUDED.date_fin_prev,\r\n"
    "  datemodif = CURRENT_TIMESTAMP");

// The function answers with the status and lock now in force, and ChangerStatutOF takes these
// rather than the value it asked for. The cast is needed because PostgreSQL does not narrow an
// integer to smallint implicitly when it resolves a function call.
const QString kChangerStatut =
    QStringLiteral("SELECT statut, verrouille, date_debut_reel, date_fin_reel\r\n"
                   "FROM public.of_changer_statut(:codefact, CAST(:statut AS smallint))");

const QString kCategoriesProduction = QStringLiteral("SELECT id, categorie\r\n"
                                                     "FROM catfacture\r\n"
                                                     "WHERE typex = 9\r\n"
                                                     "ORDER BY categorie");

// The buttons of the status group, in their order: name, caption, hint.
struct TBoutonOF {
    // Nom is the key of the button: it becomes the object name BoutonOF searches for and, through
    // ItemDe, the name of its layout item. AfficherStatutOF asks for these items by literal name
    // and uses the result at once, so a name changed here must change there too.
    const char *Nom, *Caption, *Hint;
    void (TFrBaseDocOrdreFab::*Clic)();
};
const TBoutonOF kBoutons[] = {
    {"btPlanifierOF", "Planifier", "Passer l'ordre de fabrication au statut Planifié",
     &TFrBaseDocOrdreFab::btPlanifierOFClick},
    {"btDemarrerOF", "Démarrer", "Démarrer la fabrication (passage au statut En cours)",
     &TFrBaseDocOrdreFab::btDemarrerOFClick},
    {"btCloturerOF", "Clôturer", "Clôturer et verrouiller l'ordre de fabrication",
     &TFrBaseDocOrdreFab::btCloturerOFClick},
    {"btAnnulerOF", "Annuler", "Annuler définitivement l'ordre de fabrication (si aucune production liée)",
     &TFrBaseDocOrdreFab::btAnnulerOFClick},
    {"btRouvrirOF", "Rouvrir", "Rouvrir cet ordre de fabrication clôturé (permission requise)",
     &TFrBaseDocOrdreFab::btRouvrirOFClick},
    {"btBesoinsOF", "Contrôle matières",
     "Contrôler la disponibilité des matières et générer les besoins d'achat",
     &TFrBaseDocOrdreFab::btBesoinsOFClick},
    {"btGenererProdOF", "Générer production",
     "Créer un document de production lié à cet ordre de fabrication",
     &TFrBaseDocOrdreFab::btGenererProdOFClick},
};

// "btPlanifierOF" gives "itmbtPlanifierOF". Creation and lookup both go through here, which keeps
// the two names in step.
QString ItemDe(const QString &ABouton) {
    return QStringLiteral("itm") + ABouton;
}

// A date of the editor as the table keeps it: none at or before day zero.
void LierDate(TKvPgSql &AQuery, const char *AParam, TDateTime ADate) {
    // ChargerOrdreFab applies the same test when reading, so a date of 0 or less is stored as NULL
    // and comes back to the editor as NullDate.
    TKvPgParam *p = AQuery.ParamByName(QLatin1String(AParam));
    if (ADate > 0)
        p->SetAsDateTime(ADate);
    else
        p->SetNull();
}

} // namespace

// Leaves AAffichage untouched when it returns false. The texts of 3 and 4 mention the lock, but
// they do not set it: the editor locks on FVerrouilleOF alone.
bool AffichageStatutOF(int AStatut, TAffichageStatutOF &AAffichage) {
    switch (AStatut) {
    case 0: {
        // Read at each call, so a draft follows the application's current palette. The other
        // statuses have fixed pairs of a light background and a dark ink, which stay readable
        // together whatever the palette.
        const QPalette pal = QGuiApplication::palette();
        AAffichage = {QStringLiteral("Brouillon"), pal.color(QPalette::Base), pal.color(QPalette::Text)};
        return true;
    }
    case 1:
        AAffichage = {QStringLiteral("Planifié"), QColor(0xD8F0FF), QColor(0x000080)};
        return true;
    case 2:
        AAffichage = {QStringLiteral("En cours"), QColor(0xFFF0CC), QColor(0xAA5500)};
        return true;
    case 3:
        AAffichage = {QStringLiteral("Clôturé (verrouillé)"), QColor(0xD8F5D8), QColor(0x008000)};
        return true;
    case 4:
        AAffichage = {QStringLiteral("Annulé (verrouillé)"), QColor(0xFFD6D6), QColor(0x800000)};
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

TFrBaseDocOrdreFab::TFrBaseDocOrdreFab(QWidget *AOwner) : TFrBaseDocProduction(AOwner) {}

// Needs FgrpOrdreFab, so the group must be created first. Buttons appear in the group in the order
// of the calls.
QPushButton *TFrBaseDocOrdreFab::AjouterBouton(const char *ANom, const char *ACaption, const char *AHint,
                                               void (TFrBaseDocOrdreFab::*AClic)()) {
    auto *b = new QPushButton(QString::fromUtf8(ACaption), this);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(QString::fromUtf8(AHint));
    // The member pointer is captured by value because the parameter is gone by the time of the
    // click. Handlers run inside TraiterAction, so the exceptions of ControlerDroitsOF are raised
    // within it.
    connect(b, &QPushButton::clicked, this, [this, AClic] { TraiterAction([&] { (this->*AClic)(); }); });
    // The button already carries its text; a caption on the item would show beside it.
    FgrpOrdreFab->AddItem(ItemDe(b->objectName()), b)->SetShowCaption(false);
    return b;
}

// The base goes first: the root group, the body and both grids used below come from it.
void TFrBaseDocOrdreFab::InitComponent() {
    TFrBaseDocProduction::InitComponent();

    // The order's own group, between the header and the lines.
    FgrpOrdreFab = GrpRoot()->AddGroup(QStringLiteral("grpOrdreFab"), QStringLiteral("Ordre de fabrication"),
                                       grpBody()->Index());
    FgrpOrdreFab->SetDirection(ldHorizontal);
    FgrpOrdreFab->SetShowBorder(true);
    FEdtStatutOF = new TKvTextEdit(this);
    FEdtStatutOF->setObjectName(QStringLiteral("EdtStatutOF"));
    FEdtStatutOF->SetReadOnly(true);
    QFont gras = FEdtStatutOF->font();
    gras.setBold(true);
    FEdtStatutOF->setFont(gras);
    // The longest status is read whole.
    FEdtStatutOF->setMinimumWidth(
        QFontMetrics(gras).horizontalAdvance(QStringLiteral("Clôturé (verrouillé)")) + 16);
    FgrpOrdreFab->AddItem(QStringLiteral("itmStatutOF"), FEdtStatutOF, QStringLiteral("Statut"));
    FDateDebPrevOF = new TKvDateEdit(this);
    FDateDebPrevOF->setObjectName(QStringLiteral("DateDebPrevOF"));
    FgrpOrdreFab->AddItem(QStringLiteral("itmDateDebPrevOF"), FDateDebPrevOF, QStringLiteral("Début prévu"));
    FDateFinPrevOF = new TKvDateEdit(this);
    FDateFinPrevOF->setObjectName(QStringLiteral("DateFinPrevOF"));
    FgrpOrdreFab->AddItem(QStringLiteral("itmDateFinPrevOF"), FDateFinPrevOF, QStringLiteral("Fin prévue"));
    // Both dates share one handler. It takes no account of which one changed, since either only
    // marks the document as modified.
    for (TKvDateEdit *d : {FDateDebPrevOF, FDateFinPrevOF})
        d->OnEditValueChanged = [this](QObject *) {
            TraiterAction([&] { DatePrevOFPropertiesEditValueChanged(); });
        };
    for (const TBoutonOF &b : kBoutons)
        AjouterBouton(b.Nom, b.Caption, b.Hint, b.Clic);

    // Both grids share the body, neither below 80 pixels.
    TLayoutItem *produits = LayoutItem(QStringLiteral("itmgridart"));
    produits->SetAlignHorz(ahClient);
    produits->SetSize(140);
    // The casts give the initializer list a single element type.
    for (QWidget *grille : {static_cast<QWidget *>(view()), static_cast<QWidget *>(viewmat())})
        grille->setMinimumHeight(80);
}

// Takes the button's name, not the item's.
TLayoutItem *TFrBaseDocOrdreFab::ItemBouton(const QString &AName) const {
    return LayoutItem(ItemDe(AName));
}

QPushButton *TFrBaseDocOrdreFab::BoutonOF(const QString &AName) const {
    return findChild<QPushButton *>(AName);
}

bool TFrBaseDocOrdreFab::BoutonOFVisible(const QString &AName) const {
    const TLayoutItem *item = ItemBouton(AName);
    return item && item->Visible();
}

// ---------------------------------------------------------------------------------------------
// Status display

void TFrBaseDocOrdreFab::AfficherStatutOF() {
    // Works from FStatutOF and FVerrouilleOF without asking the database, so it must be called
    // after each change to them, as the opening, the initialisation and ChangerStatutOF do.
    TAffichageStatutOF a;
    // A value outside 0 to 4 keeps the text and colours already shown, and the tests below then
    // leave only the material needs button visible.
    if (AffichageStatutOF(FStatutOF, a)) {
        const TDataChgGuard garde(CompteurDataChg());
        FEdtStatutOF->SetEditValue(a.Texte);
        FEdtStatutOF->SetStyleColor(a.Fond);
        FEdtStatutOF->SetStyleTextColor(a.Encre);
    }
    FgrpOrdreFab->SetVisible(true);
    ItemBouton(QStringLiteral("btBesoinsOF"))->SetVisible(true);
    const int s = FStatutOF;
    // Besides the material needs, 0 offers Planifier, Démarrer and Annuler; 1 offers Démarrer,
    // Annuler and Générer production; 2 offers Clôturer, Annuler and Générer production; 3 offers
    // Rouvrir to those with the right; 4 offers nothing more.
    ItemBouton(QStringLiteral("btPlanifierOF"))->SetVisible(s == 0);
    ItemBouton(QStringLiteral("btDemarrerOF"))->SetVisible(s == 0 || s == 1);
    ItemBouton(QStringLiteral("btCloturerOF"))->SetVisible(s == 2);
    ItemBouton(QStringLiteral("btAnnulerOF"))->SetVisible(s >= 0 && s <= 2);
    ItemBouton(QStringLiteral("btRouvrirOF"))->SetVisible(s == 3 && RouvrirAutorise());
    ItemBouton(QStringLiteral("btGenererProdOF"))->SetVisible(s == 1 || s == 2);

    // The lock comes from the database's flag and not from the status, so a reopened order becomes
    // editable as soon as the function returns the flag as false.
    const bool verrou = FVerrouilleOF;
    FDateDebPrevOF->SetReadOnly(verrou);
    FDateFinPrevOF->SetReadOnly(verrou);
    MagasinMat()->setEnabled(!verrou);
    for (TGridTableView *vue :
         {static_cast<TGridTableView *>(view()), static_cast<TGridTableView *>(viewmat())}) {
        // A reference to the view's own options: the assignments change them in place, and
        // OptionsChanged then tells the view. Inserting stays off even when the order is unlocked.
        TGridOptionsData &d = vue->OptionsData();
        d.Editing = !verrou;
        d.Appending = !verrou;
        d.Deleting = !verrou;
        d.Inserting = false;
        vue->OptionsChanged();
    }
}

bool TFrBaseDocOrdreFab::RouvrirAutorise() {
    const TVelmorAutorisation autorisation = RegistreActions().Autorisation();
    return autorisation && autorisation(QLatin1String(DroitRouvrir));
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void TFrBaseDocOrdreFab::ResetOrdreFab() {
    // These values describe a new order: draft, unlocked, no production, no dates. ChargerOrdreFab
    // also starts from them, so nothing of a previously opened order remains.
    FStatutOF = 0;
    FVerrouilleOF = false;
    FCodeProdLien = TGUID();
    // SetDate can fire the same change event as typing. The guard lets
    // DatePrevOFPropertiesEditValueChanged recognise the change as the program's own, so that
    // loading does not mark the document as modified.
    const TDataChgGuard garde(CompteurDataChg());
    FDateDebPrevOF->SetDate(NullDate);
    FDateFinPrevOF->SetDate(NullDate);
}

// The reset comes before both early returns, so a document without an id, or without a row in
// facture_ordre_fab, shows as an unlocked draft.
void TFrBaseDocOrdreFab::ChargerOrdreFab() {
    ResetOrdreFab();
    const TGUID id = InfoParams()->Id();
    if (id.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(kChargerOrdreFab, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    if (q->Eof())
        return;
    FStatutOF = q->AsInt32(QStringLiteral("statut"));
    FVerrouilleOF = q->AsBoolean(QStringLiteral("verrouille"));
    FCodeProdLien = q->AsUuid(QStringLiteral("codeprod_id"));
    // The guard taken in ResetOrdreFab ended with that method, so the dates set here need their
    // own.
    const TDataChgGuard garde(CompteurDataChg());
    for (const auto &[editeur, champ] :
         {std::pair{FDateDebPrevOF, "date_debut_prev"}, std::pair{FDateFinPrevOF, "date_fin_prev"}}) {
        // NULL becomes 0, which fails d > 0 and gives NullDate. A stored date at or before day
        // zero ends the same way.
        const TDateTime d = q->AsIsNull(QLatin1String(champ)) ? 0 : q->AsDateTime(QLatin1String(champ));
        editeur->SetDate(d > 0 ? d : NullDate);
    }
}

void TFrBaseDocOrdreFab::EnregistrerOrdreFab() {
    const TGUID id = InfoParams()->Id();
    if (id.IsEmpty())
        return;
    // Uses the document's own database object, so that the row belongs to the save transaction and
    // stands or falls with the document.
    auto q = TKvPgSql::CreateWrite(ModFact()->Facture()->Database(), kEnregistrerOrdreFab);
    q->ParamByName(QStringLiteral("facture_id"))->SetAsGuid(id);
    q->ParamByName(QStringLiteral("codeperiode_id"))->SetAsGuid(InfoParams()->CodePeriode());
    LierDate(*q, "date_debut_prev", FDateDebPrevOF->Date());
    LierDate(*q, "date_fin_prev", FDateFinPrevOF->Date());
    // Counts only when the row is first inserted: on conflict the statement leaves both
    // codeprod_id and codeperiode_id as stored.
    q->ParamByName(QStringLiteral("codeprod_id"))->SetAsGuid(FCodeProdLien);
    q->Execute();
}

// Refuses before the base writes anything. This is also why ChangerStatutOF does not try to save a
// locked order.
bool TFrBaseDocOrdreFab::SauverFiche() {
    if (FVerrouilleOF) {
        Prompts::ShowWarning(QStringLiteral(
            "Cet ordre de fabrication est verrouillé (clôturé ou annulé) : enregistrement impossible."));
        return false;
    }
    return TFrBaseDocProduction::SauverFiche();
}

// The row is keyed by the document's id, so it follows the base part of the save.
// EnregistrerOrdreFab writes nothing while that id is empty.
void TFrBaseDocOrdreFab::UpdateListDoc() {
    TFrBaseDocProduction::UpdateListDoc();
    EnregistrerOrdreFab();
}

// The display comes last because it reads the fields just loaded and sets the editing options of
// grids the base has opened.
void TFrBaseDocOrdreFab::OuvrirLignes() {
    TFrBaseDocProduction::OuvrirLignes();
    ChargerOrdreFab();
    AfficherStatutOF();
}

void TFrBaseDocOrdreFab::InitialiserLignes() {
    TFrBaseDocProduction::InitialiserLignes();
    ResetOrdreFab();
    AfficherStatutOF();
}

void TFrBaseDocOrdreFab::DatePrevOFPropertiesEditValueChanged() {
    // Only a user's change to an unlocked order counts; values set under a TDataChgGuard are
    // ignored.
    if (flgDataChg() || FVerrouilleOF)
        return;
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Status changes

bool TFrBaseDocOrdreFab::OrdreFabEnregistre() {
    // An existing, unmodified document passes without a save; a new or modified one depends on the
    // result of SauverFiche. The id is checked afterwards because a new document may receive it
    // only during the save.
    const bool enregistre = (!InfoParams()->IsNewDoc() && !ModifiedByUser()) || SauverFiche();
    return enregistre && !InfoParams()->Id().IsEmpty();
}

void TFrBaseDocOrdreFab::ControlerDroitsOF() {
    const TDocInfoParams *p = InfoParams();
    // Tests one bit of the mask: 3 & 2 gives 2 and passes, 1 & 2 gives 0 and raises.
    if (!(p->Autorisation().Attrib & 2))
        throw Exception(
            QStringLiteral("Vous n'avez pas l'autorisation de modifier cet ordre de fabrication."));
    if (p->ExerciceReadOnly())
        throw Exception(QStringLiteral("L'exercice de cet ordre de fabrication est clôturé ou en lecture "
                                       "seule : opération impossible."));
}

// Rights are checked before the question, so that nobody confirms a change that is then refused,
// and the save comes after it, so that answering no leaves the document unsaved.
bool TFrBaseDocOrdreFab::ChangerStatutOF(int ACible, const QString &AQuestion) {
    ControlerDroitsOF();
    if (!AQuestion.isEmpty() && Prompts::Confirm(AQuestion, pbYesNo) != TPromptResult::Yes)
        return false;
    // SauverFiche refuses a locked order, and reopening starts from just such an order, so an id
    // is enough there. An unlocked one must first be stored as displayed, since the function works
    // on the database's data.
    if (FVerrouilleOF ? InfoParams()->Id().IsEmpty() : !OrdreFabEnregistre())
        return false;
    auto q = TKvPgSql::CreateWrite(kChangerStatut, true);
    q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(InfoParams()->Id());
    q->ParamByName(QStringLiteral("statut"))->SetAsInteger(ACible);
    q->Execute();
    // Without a returned row the status and lock keep their values, and the display is simply
    // redrawn from them.
    if (!q->Eof()) {
        FStatutOF = q->AsInt32(QStringLiteral("statut"));
        FVerrouilleOF = q->AsBoolean(QStringLiteral("verrouille"));
    }
    AfficherStatutOF();
    return true;
}

void TFrBaseDocOrdreFab::btPlanifierOFClick() {
    ChangerStatutOF(1, QStringLiteral("Passer cet ordre de fabrication au statut « Planifié » ?"));
}

void TFrBaseDocOrdreFab::btDemarrerOFClick() {
    ChangerStatutOF(2, QStringLiteral("Démarrer cet ordre de fabrication (statut « En cours ») ?"));
}

void TFrBaseDocOrdreFab::btCloturerOFClick() {
    ChangerStatutOF(3, QStringLiteral("Clôturer et verrouiller cet ordre de fabrication ?"));
}

void TFrBaseDocOrdreFab::btAnnulerOFClick() {
    ChangerStatutOF(4, QStringLiteral("Annuler définitivement cet ordre de fabrication ?"));
}

void TFrBaseDocOrdreFab::btRouvrirOFClick() {
    // Checked again at the click, because the button's visibility dates from the last
    // AfficherStatutOF. The target is 2, so a closed order goes from 3 back to "En cours".
    if (!RouvrirAutorise()) {
        Prompts::ShowError(QStringLiteral("Vous ne disposez pas de la permission « Rouvrir OF clôturé »."));
        return;
    }
    ChangerStatutOF(
        2, QStringLiteral("Rouvrir cet ordre de fabrication clôturé (retour au statut « En cours ») ?"));
}

// ---------------------------------------------------------------------------------------------
// Material needs and production

void TFrBaseDocOrdreFab::btBesoinsOFClick() {
    // Same rule as in ChangerStatutOF: a closed or cancelled order can still show its needs,
    // without a save being attempted.
    if (FVerrouilleOF ? InfoParams()->Id().IsEmpty() : !OrdreFabEnregistre())
        return;
    const TGUID besoins = TextToGuid(QLatin1String(GuidBesoins));
    const TGUID id = InfoParams()->Id();
    // The window is found by its GUID in the registry, so this editor does not depend on its
    // class. If none is registered, the loop ends and the notice below is shown at the button.
    for (int i = 0; i < Formes().Count(); ++i) {
        TFormeItem &item = Formes().Item(i);
        if (item.Guid() == besoins) {
            item.execute([id](TCustomInfoParams &p) { p.SetId(id); }, {}, false);
            return;
        }
    }
    AfficherFonctionnaliteEnMigration(BoutonOF(QStringLiteral("btBesoinsOF")));
}

TGUID TFrBaseDocOrdreFab::ChoisirCatProduction() {
    TChoixItemList choix;
    {
        // The block releases the query before the choice is offered, so it is not held while the
        // user decides.
        auto q = TKvPgSql::CreateRead(kCategoriesProduction, true);
        for (q->Execute(); !q->Eof(); q->Next())
            choix.append(
                {q->AsString(QStringLiteral("categorie")), TGUIDItem(q->AsUuid(QStringLiteral("id")))});
    }
    if (choix.isEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Aucune catégorie de document de production configurée."));
        return TGUID();
    }
    // Stays empty when nothing is picked, which the caller takes as giving up.
    TGUID categorie;
    // One category answers at once; several are offered at the mouse.
    TChoixItems(&choix, [&categorie](const TGUID &AChoix) { categorie = AChoix; });
    return categorie;
}

void TFrBaseDocOrdreFab::btGenererProdOFClick() {
    if (!OrdreFabEnregistre())
        return;
    ControlerDroitsOF();
    // A planned order is started first, without a question since the request to produce implies
    // it; one already at 2 goes straight on. The start precedes the choice of category, so the
    // order remains started if that choice is abandoned.
    if (FStatutOF == 1 && !ChangerStatutOF(2, QString()))
        return;
    const TGUID categorie = ChoisirCatProduction();
    if (categorie.IsEmpty())
        return;
    // The order's values are read before the new document is created, and the lambda copies them
    // into the parameters of the production.
    const TGUID ordre = InfoParams()->Id();
    const TGUID magasinMatieres = InfoParams()->MagMat();
    // The production makes the order's products in the order's store, not the user's.
    const TGUID magasin = InfoParams()->mag();
    GetNewDocument(categorie, [&](TDocInfoParams &p) {
        // The order is the single source document of the production; the three other identifiers
        // of the entry stay empty.
        p.SetCodefacts(QList<TInfoDocTransfert>{{ordre, TGUID(), TGUID(), TGUID()}});
        p.SetMagMat(magasinMatieres);
        // An order without a store leaves the new document the one it already has.
        if (!magasin.IsEmpty())
            p.Setmag(magasin);
    });
}

// ---------------------------------------------------------------------------------------------
// TFoKvDocOrdreFab

TFoKvDocOrdreFab::TFoKvDocOrdreFab(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Ordre de fabrication"));
    resize(TailleDansEcran(QSize(1297, 820)));
}

TFrBaseFicheClass TFoKvDocOrdreFab::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrBaseDocOrdreFab>();
}

namespace {
// Constructed during static initialisation, so no call elsewhere in this code is needed. It ties
// this window and its parameter class to document kind 33.
const TInscription gInscription([] {
    InscrireEditeurDocument(FormeClasseOf<TFoKvDocOrdreFab>(), DocInfoParamsClassOf<TDocInfoParams>(), {33});
});
} // namespace
