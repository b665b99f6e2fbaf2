/*
 * Builds and drives the frame shared by the document editors: the constructor makes the data
 * module, then its data sources, then the bar, layout and editors bound to them. CreateFrame later
 * sets the callbacks and triggers the load, in which Actualiser opens the header row, fills the
 * header lists and applies the rights. A choice is kept in the parameters (InfoParams) and, for
 * many of the lists, in a header field as well, so the handlers update both. Changes made by code
 * run with a counter raised, and the change handlers return at once while flgDataChg() is true.
 * Commands such as printing or saving and quitting are posted through the messenger and carried
 * out in TraiterMessage.
 */
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/DocUtils.h"

#include "data/KvCoreTypes.h"
#include "data/KvDomainTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocUtils.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/NumerotationDocument.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7EditMontant.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QPalette>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <cmath>
#include <initializer_list>
#include <tuple>

namespace {

// One row describes a bar button. The texts are UTF-8 because of their accents, while the name is
// plain Latin-1 and is the key by which BarItem finds the button later, so renaming a row means
// renaming its look-ups too.
struct TBoutonDoc {
    const char *name, *caption;
    // A Qt key combination as an integer; 0 means no shortcut, and the building code then leaves
    // SetShortCut uncalled.
    int shortcut;
    // Handed to AddItem when the button is put on the main bar. It has no effect in
    // BoutonsHorsBarre, whose buttons are created without being placed.
    bool group;
    const char *hint;
};

// The main bar, in bar order.
const TBoutonDoc BoutonsBarre[] = {
    {"btPrint", "Imp", (Qt::CTRL | Qt::Key_P).toCombined(), false,
     "Imprimer directement un document suivant le model choisi"},
    {"BtPerview", "Aper", (Qt::CTRL | Qt::SHIFT | Qt::Key_P).toCombined(), false,
     "Prévisualiserun document avant l'impression"},
    {"btEtat", "Rap", (Qt::CTRL | Qt::Key_R).toCombined(), false,
     "Choisir un model d'impression pour ce document"},
    {"btEnvoyer", "Envoyer", 0, true, "Envoyer documents vers un autre dossier "},
    {"btAjusterNumFact", "Ajuster", 0, true, "Ajuster le numéro du document"},
    {"btLiaisonDoc", "Liais Doc", 0, true, "Liaison document"},
    {"btVerrou", "Verrou", (Qt::CTRL | Qt::Key_L).toCombined(), false,
     "Le Document est déverrouillé. Cliquer pour le rendre en lecture seul."},
    {"btDeverrou", "Déverrou", 0, false, "Le document est vérrouillé.\n Cliquer pour le rendre modifiable"},
    {"btEffacer", "Eff Doc", (Qt::SHIFT | Qt::Key_Delete).toCombined(), false,
     "Supprimer le document (suppression logique) ou annuler un nouveau document"},
    {"btCancel", "Annuler", 0, true, "Annuler les modifications et quitter"},
    {"btValider", "Valider", int(Qt::Key_F10), false, "Enregistrer le document et quitter"},
    {"btSauveDoc", "SauveDoc", (Qt::SHIFT | Qt::Key_F10).toCombined(), false,
     "Sauver docuement sans quitter"},
    {"stEtatDoc", "Enregistré", 0, false, "État du document"},
    {"btHistorique", "Historique", (Qt::CTRL | Qt::SHIFT | Qt::Key_H).toCombined(), false,
     "Historique des modifications"},
    {"btFullScreen", "Plein ecran", int(Qt::Key_F11), true, "Plein écran"},
    {"bActualiser", "Actualiser", 0, false,
     "Actualiser la liste des documents afin de refléter les dernières modifications"},
    {"ResertManager", "Reset", 0, false, "Remise à zéro la gestion des menus"},
    {"btEditEcheancier", "Echéancier", 0, false, "Edit un échancier"},
};

// Items the editors' forms place on their bars.
const TBoutonDoc BoutonsHorsBarre[] = {
    {"PrintView", "Imprimer grille", 0, false, "Impression de la grille avec Fr4"},
    {"ExportCsv", "Exporter vers csv", (Qt::CTRL | Qt::SHIFT | Qt::Key_E).toCombined(), false,
     "Exporter la grille  au format csv (excel)"},
    {"ExportToExcel", "Exporter vers Excel", (Qt::SHIFT | Qt::ALT | Qt::Key_E).toCombined(), false,
     "Exporter vers Excel"},
    {"btImporter", "Import", 0, false,
     "Importer un document (ajouter un document existant dans le document actuel)"},
    {"btcsv", "Csv", 0, false,
     "Importer un fichier excel (ajouter un fichier excel existant dans le document actuel)"},
    {"btRecalculer", "Calcul", (Qt::CTRL | Qt::ALT | Qt::Key_R).toCombined(), false,
     "Recalculer les totaux du document"},
    {"btChgTiers", "Tièrs", (Qt::CTRL | Qt::Key_T).toCombined(), false,
     "Changer le nom du tiers associé à ce document"},
    {"btEditTiers", "Fiche tièrs", (Qt::CTRL | Qt::SHIFT | Qt::Key_T).toCombined(), false,
     "Editer la fiche tièrs"},
    {"btCompteCli", "Compte tièrs", 0, false, "Afficher le compte tièrs"},
    {"btReglTiers", "Règl", 0, false, "Ajouter un nouveau règlement associer à ce document"},
};

// Text editors bound to the header row: name, field, caption.
const char *const EditeursEntete[][3] = {
    {"LibReglement", "MODEREGLEMENT", "Libellé"},
    {"CPCODEAUX", "CPAUXILIER", "Code Auxilliaire"},
    {"Designation", "DESIGNATION", "Désignation"},
    {"ref1", "REF1", "Réf 1"},
    {"Ref2", "REF2", "Réf 2"},
    {"Ref3", "REF3", "Réf 3"},
    {"Ref4", "REF4", "Réf 4"},
    {"Ref5", "REF5", "Réf 5"},
    {"modelivraison", "MODELIVRAISON", "Mode livraison"},
    {"Adrgen", "ADRGEN", "Adresse"},
    {"delailivriason", "DELAILIVRAISON", "delai livriason"},
    {"nomgen", "NOMGEN", "Nom"},
    {"numbcom", "NUMBCOM", "No Comm"},
    {"numfactlie", "NUMFACTLIE", "No liaison"},
    {"offrevalidite", "OFFREVALIDITE", "Validité offre"},
    {"reparation", "REPARATION", "reparation"},
    {"telgen", "TELGEN", "Tél."},
    {"numfour", "NUMFOUR", "No four"},
    {"numtransit", "NUMTRANSIT", "No transit"},
    {"Bondecommande", "BONDECOMMANDE", "Réf / Commande"},
};

// Amount editors bound to the header row: name, field, caption.
const char *const MontantsEntete[][3] = {
    {"TotalTimbre", "TIMBRE", "Timbre"},       {"TotalTva", "TVA", "TVA"},
    {"Montantht", "MONTANTHT", "Total ht"},    {"Remise", "REMISE", "Remise"},
    {"NetAPayer", "TTC", "N à payer"},         {"MONTANTPAYE", "MONTANTPAYE", "Payé"},
    {"MONAIEVERSEE", "MONAIEVERSEE", "Versé"},
};

// Choice lists: name, layout item, caption.
const char *const ListesEntete[][3] = {
    {"Modereglement", "itmModeReglement", "Mode règlement"},
    {"Catstock", "itmCatstock", "Stock"},
    {"Tarif", "itmTarif", "Tarif"},
    {"Magasin", "itmMagasin", "Magasin"},
    {"Depot", "ItmDepot", "Dépot"},
    {"CatRemise", "itmCatRemise", "Remise"},
    {"CatcompteCli", "itmCatCompte", "Compte"},
};

// Raises the frame's programmatic-change counter for its lifetime.
class TCompteurDataChg {
public:
    // Raising in the constructor and lowering in the destructor keeps the two calls paired even
    // when the guarded code throws. Without the lowering, the change handlers would go on ignoring
    // what the user types.
    explicit TCompteurDataChg(TFrBaseFiche &AFrame) : FFrame(AFrame) { FFrame.SetflgDataChg(true); }
    ~TCompteurDataChg() { FFrame.SetflgDataChg(false); }
    // A copy would lower the counter a second time for a single raise, hence no copying.
    TCompteurDataChg(const TCompteurDataChg &) = delete;
    TCompteurDataChg &operator=(const TCompteurDataChg &) = delete;

private:
    // Held by reference: the frame has to outlive the guard, which is the case for a local
    // variable inside one of the frame's methods.
    TFrBaseFiche &FFrame;
};

// How one state of the document looks in the stEtatDoc label: UTF-8 text, text colour and image
// index. AfficherEtatDocument picks the row by position.
struct TEtatDoc {
    const char *texte;
    QColor couleur;
    int image;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TFrBaseDoc::TFrBaseDoc(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrBaseFiche(AOwner, AInfoClass ? std::move(AInfoClass) : InfoParamsClassOf<TDocInfoParams>()) {
    FDocSessionId = TGUID::New();
    // The interval is 20000 ms, or 20 seconds. The timer is only prepared here;
    // SurModificationUtilisateur starts it once the document is modified and stops it when it no
    // longer is.
    FRecoveryTimer = new QTimer(this);
    FRecoveryTimer->setObjectName(QStringLiteral("FRecoveryTimer"));
    FRecoveryTimer->setInterval(20000);
    connect(FRecoveryTimer, &QTimer::timeout, this, [this] { RecoveryTimerTimer(); });
    // The module has to exist before the data sources, which wrap its datasets, and those before
    // ConstruireComposants, which binds the editors to them. As the call is made from this
    // constructor, it is TFrBaseDoc's own GetModuleClass that runs, whatever a derived class
    // declares.
    FModFact = GetModuleClass();
    FModFact->infoparams = InfoParams();
    // The module puts these two questions back to the frame through callbacks that capture this,
    // so they are valid as long as the frame lives.
    FModFact->FonSupportMark = [this] { return SupportMarque(); };
    FModFact->FonSupportQutComm = [this] { return SupportBonCommande(); };
    FdsFacture = std::make_unique<TDataSource>(FModFact->Facture());
    FDSClient = std::make_unique<TDataSource>(FModFact->Client());
    FDSJournal = std::make_unique<TDataSource>(FModFact->JournalDoc());
    ConstruireComposants();
    // The window's saved settings are kept per document category.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) { cat = InfoParams()->CodeCat(); };
    // Comes after ConstruireComposants because it writes to FCommerciale, which is created there.
    Loaded();
}

// Child widgets are deleted by the QObject base destructor, which runs after the members of this
// class are gone. Unbinding here keeps the editors from reaching a data source or dataset that has
// already been destroyed. OnModifiedUser is cleared first so that a change raised by the unbinding
// does not call SurModificationUtilisateur on a frame being torn down.
TFrBaseDoc::~TFrBaseDoc() {
    // The editors are bound to the module's datasets: they go before the module.
    OnModifiedUser = nullptr;
    for (QObject *o : findChildren<QObject *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(o); e && e->IsBound())
            e->SetDataBinding(nullptr, QString());
}

// Each call gives a new module and hands its ownership to the caller; the constructor keeps it in
// FModFact.
std::unique_ptr<TKvModuleFacture> TFrBaseDoc::GetModuleClass() {
    return std::make_unique<TKvModuleFacture>();
}

// Creates the bar, the layout groups and the editors in one pass. The names given here act as
// keys: BarItem, LayoutItem, Liste, Solde and BoutonFiche look things up by these exact strings,
// including their irregular upper and lower case.
void TFrBaseDoc::ConstruireComposants() {
    FBarMan = new TBarManager(this, QStringLiteral("BarMan"));
    FmainBar = FBarMan->AddBar(QStringLiteral("mainBar"), QStringLiteral("Barre Principal"));
    auto creer = [this](const TBoutonDoc &d) {
        auto *b = new TBarButton(FBarMan, QLatin1String(d.name));
        b->SetCaption(QString::fromUtf8(d.caption));
        b->SetHint(QString::fromUtf8(d.hint));
        if (d.shortcut)
            b->SetShortCut(d.shortcut);
        return b;
    };
    // These buttons are put on the main bar in table order. The next loop only creates its
    // buttons, which BarItem can find although they sit on no bar yet.
    for (const TBoutonDoc &d : BoutonsBarre)
        FmainBar->AddItem(creer(d), d.group);
    for (const TBoutonDoc &d : BoutonsHorsBarre)
        creer(d);
    // Both buttons hold a pressed state: AfficherEtatSauvegarde sets it on btSauveDoc to show a
    // saved document, and the full-screen handler reads it on btFullScreen to know which way to
    // switch.
    static_cast<TBarButton *>(BarItem(QStringLiteral("btSauveDoc")))->SetButtonStyle(bsChecked);
    static_cast<TBarButton *>(BarItem(QStringLiteral("btFullScreen")))->SetButtonStyle(bsChecked);
    BarItem(QStringLiteral("stEtatDoc"))->SetImageIndex(489);
    // Sets the click handler of a button found by name. The result of BarItem is dereferenced at
    // once, so the button must come from one of the two tables above.
    auto clic = [this](const char *name, std::function<void()> f) {
        BarItem(QLatin1String(name))->OnClick = [f = std::move(f)](QObject *) { f(); };
    };
    // The six commands posted from here reach their work through the matching WM_ case of
    // TraiterMessage, not inside the click itself. The buttons wired to a ...Click method after
    // them call it directly.
    clic("btPrint", [this] { PosterCommande(WM_IMPRIMER); });
    clic("BtPerview", [this] { PosterCommande(WM_APERCU); });
    clic("btEtat", [this] { PosterCommande(WM_ETAT); });
    clic("btEnvoyer", [this] { PosterCommande(WM_ENVOYER); });
    clic("btValider", [this] { PosterCommande(WM_VALIDER); });
    clic("bActualiser", [this] { PosterCommande(WM_ACTUALISER); });
    clic("btSauveDoc", [this] { btSauveDocClick(); });
    clic("btEffacer", [this] { btEffacerClick(); });
    clic("btCancel", [this] { btCancelClick(); });
    // Crossed on purpose: the lock button runs the locking handler named after its pair.
    clic("btVerrou", [this] { btDeverrouClick(); });
    clic("btDeverrou", [this] { btVerrouClick(); });
    // The button's pressed state is the argument, so the window follows the button and no separate
    // flag has to be kept in step.
    clic("btFullScreen", [this] {
        BasculerPleinEcran(static_cast<TBarButton *>(BarItem(QStringLiteral("btFullScreen")))->Down());
    });
    clic("ResertManager", [this] { ReinitialiserFenetre(FBarMan); });
    clic("btChgTiers", [this] { btChgTiersClick(); });
    clic("btEditTiers", [this] { btFicheTiersClick(); });
    clic("btCompteCli", [this] { btCompteCliClick(); });
    clic("btLiaisonDoc", [this] { btLiaisonDocClick(); });
    clic("btReglTiers", [this] { btReglTiersClick(); });
    clic("btEditEcheancier", [this] { btEditEcheancierClick(); });
    clic("btHistorique", [this] { btHistoriqueClick(); });
    clic("btAjusterNumFact", [this] { btAjusterNumFactClick(); });
    clic("btcsv", [this] { btcsvClick(); });
    // The menu reuses the bar's own items, so a handler, caption or visibility set on a button
    // holds for its menu entry as well.
    FdxBarPopupMenu = new TBarPopupMenu(FBarMan, QStringLiteral("dxBarPopupMenu"));
    for (const char *n : {"btPrint", "BtPerview", "btEtat"})
        FdxBarPopupMenu->AddItem(BarItem(QLatin1String(n)));
    FdxBarPopupMenu->AddItem(BarItem(QStringLiteral("ResertManager")), true);
    FdxBarPopupMenu->AddItem(BarItem(QStringLiteral("btFullScreen")), true);
    FdxBarPopupMenu->AddItem(BarItem(QStringLiteral("bActualiser")));
    for (const auto &[tip, header] : {std::pair{"scrtypImpression", "Impression des documents"},
                                      std::pair{"scrtypAppercu", "Visualiser un appeçu"},
                                      std::pair{"scrtypRap", "Chosir un model de rapport"}}) {
        TScreenTip *t = FBarMan->ScreenTips().Add();
        t->Header = QString::fromUtf8(header);
        (void)tip;
    }
    // Position 0 puts the bar ahead of what the frame's layout already contains. With a layout
    // that is no QBoxLayout the bar is not inserted here.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, FmainBar->ToolBar());

    TLayoutGroup *root = GrpRoot();
    Fgrpheader = root->AddGroup(QStringLiteral("grpheader"), QString(), 0);
    FgrpFooter = root->AddGroup(QStringLiteral("grpFooter"), QString(), 1);
    FgrpBody = root->AddGroup(QStringLiteral("grpBody"), QString(), 2);
    FgrpJournal = root->AddGroup(QStringLiteral("grpJournal"), QStringLiteral("Journal d'événements"), 3);
    FgrpJournal->SetVisible(false);
    FviewJournal = new TGridTableView(this);
    FviewJournal->setObjectName(QStringLiteral("viewJournal"));
    // The journal is for reading: editing, appending, deleting and inserting are each switched
    // off, and OptionsChanged is called further down once the options and columns are set.
    FviewJournal->OptionsData().Editing = false;
    FviewJournal->OptionsData().Appending = false;
    FviewJournal->OptionsData().Deleting = false;
    FviewJournal->OptionsData().Inserting = false;
    FviewJournal->OptionsView().GroupByBox = false;
    for (const auto &[champ, titre, largeur] :
         {std::tuple{"datecreation", "Date & Heure", 160}, std::tuple{"utilisateur", "Utilisateur", 140},
          std::tuple{"description", "Description", 480}}) {
        TGridColumn *c = FviewJournal->CreateColumn();
        c->SetName(QStringLiteral("viewJournal") + QLatin1String(champ));
        c->SetFieldName(QLatin1String(champ));
        c->SetCaption(QString::fromUtf8(titre));
        c->SetWidth(largeur);
    }
    // The moment of each event is shown as a date and time, not as the day number it is read as.
    TGridColumn *moment = FviewJournal->Columns(0);
    moment->SetEditorKind(TGridEditorKind::Date);
    moment->SetValueType(TGridValueType::DateTime);
    moment->Properties().ShowTime = true;
    FviewJournal->OptionsChanged();
    FJournalSource = std::make_unique<TGridDataSetSource>(FviewJournal->DataController(), FDSJournal.get());
    FgrpJournal->AddItem(QStringLiteral("itmGridJournal"), FviewJournal, QStringLiteral("Historique"))
        ->SetAlignHorz(ahClient);
    // Editors are declared here and placed by each editor's own form (moved out of this hidden
    // group); their items keep the visibility the frame decides for them.
    FgrpReserve = root->AddGroup(QStringLiteral("grpReserve"), QString(), 4);
    FgrpReserve->SetVisible(false);
    TLayoutGroup *reserve = FgrpReserve;
    // Puts an editor into the hidden reserve group under a given item name and returns the item,
    // so that a caller can adjust it, as is done for the buttons shown without a caption.
    auto placer = [&](const QString &item, QWidget *w, const QString &caption) {
        return reserve->AddItem(item, w, caption);
    };
    FNumfact = new TKvTextEdit(this);
    FNumfact->setObjectName(QStringLiteral("Numfact"));
    FNumfact->SetDataBinding(FdsFacture.get(), QStringLiteral("NUMFACT"));
    placer(QStringLiteral("itmNumfact"), FNumfact, QStringLiteral("N° Doc"));
    // A number typed by the user goes through this handler, which ends automatic numbering.
    // Numbers written by code are kept away from it by the raised counter.
    FNumfact->OnEditValueChanged = [this](QObject *s) { NumfactPropertiesEditValueChanged(s); };
    FDateOper = new TKvDateEdit(this);
    FDateOper->setObjectName(QStringLiteral("DateOper"));
    FDateOper->SetDataBinding(FdsFacture.get(), QStringLiteral("DATEFACT"));
    placer(QStringLiteral("itmDateOper"), FDateOper, QStringLiteral("Date"));
    FDateOper->OnEditValueChanged = [this](QObject *s) { DateOperPropertiesEditValueChanged(s); };
    auto *compte = new Tkv7DBPopupEditComptable(this);
    compte->setObjectName(QStringLiteral("CPNOCOMPTE"));
    compte->SetDataBinding(FdsFacture.get(), QStringLiteral("CPNUMERO"));
    placer(QStringLiteral("itmCPNOCOMPTE"), compte, QStringLiteral("No Compte"));
    // The layout item is called "itm" plus the editor name, case included: the row ref1, REF1
    // gives an editor ref1 bound to the field REF1 inside the item itmref1.
    for (const auto &e : EditeursEntete) {
        auto *ed = new TKvTextEdit(this);
        ed->setObjectName(QLatin1String(e[0]));
        ed->SetDataBinding(FdsFacture.get(), QLatin1String(e[1]));
        placer(QStringLiteral("itm") + QLatin1String(e[0]), ed, QString::fromUtf8(e[2]));
    }
    for (const auto &e : MontantsEntete) {
        auto *ed = new Tkv7DBEditMontant(this);
        ed->setObjectName(QLatin1String(e[0]));
        ed->SetDataBinding(FdsFacture.get(), QLatin1String(e[1]));
        placer(QStringLiteral("itm") + QLatin1String(e[0]), ed, QString::fromUtf8(e[2]));
        // Of the amounts, only the paid one is kept in a member and watched, because the sum the
        // user enters has to be remembered in the module's FSaisieChamps.
        if (QLatin1String(e[0]) == QLatin1String("MONTANTPAYE")) {
            FMONTANTPAYE = ed;
            ed->OnEditValueChanged = [this](QObject *s) { MONTANTPAYEPropertiesEditValueChanged(s); };
        }
    }
    // Not bound to a field, unlike the amounts above: it shows only what code puts into it.
    auto *rendue = new Tkv7DBEditMontant(this);
    rendue->setObjectName(QStringLiteral("MONAIERENDUE"));
    placer(QStringLiteral("itmMONAIERENDUE"), rendue, QStringLiteral("Rendu"));
    // These three are bound to the client row and not to the document header, so they follow
    // whatever third party the module's Client dataset holds.
    for (const auto &e : {std::pair{"RaisonSociale", "RAISONSOCIALE"}, std::pair{"Adresse", "ADRESSE"},
                          std::pair{"Codeclient", "CODECLIENT"}}) {
        auto *ed = new TKvTextEdit(this);
        ed->setObjectName(QLatin1String(e.first));
        ed->SetDataBinding(FDSClient.get(), QLatin1String(e.second));
    }
    placer(QStringLiteral("itmRaisonSociale"), findChild<TKvTextEdit *>(QStringLiteral("RaisonSociale")),
           QStringLiteral("Raison sociale"));
    placer(QStringLiteral("itmAdresse"), findChild<TKvTextEdit *>(QStringLiteral("Adresse")),
           QStringLiteral("Adresse"));
    // The code names the document's third party: typing another one and leaving (Enter, Tab)
    // changes the third party as the chooser does; the code is never written into the client row.
    auto *codeclient = findChild<TKvTextEdit *>(QStringLiteral("Codeclient"));
    codeclient->SetShowsFieldOnly(true);
    // The signal comes from Qt, and an exception must not travel through its event handling.
    // Whatever CodeclientSaisi throws is therefore reported here and stopped.
    connect(codeclient, &QLineEdit::editingFinished, this, [this] {
        try {
            CodeclientSaisi();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    placer(QStringLiteral("itmCodeclient"), codeclient, QStringLiteral("Code tièrs"));
    // Here the item name is spelled out in the table, since it does not follow from the list name:
    // Modereglement sits in itmModeReglement and Depot in ItmDepot. FListes is keyed by the list
    // name, the first column.
    for (const auto &l : ListesEntete) {
        auto *c = new TKvComboBox(this);
        c->setObjectName(QLatin1String(l[0]));
        placer(QLatin1String(l[1]), c, QString::fromUtf8(l[2]));
        FListes.insert(QLatin1String(l[0]), c);
    }
    // The entries are dereferenced directly, so each key used in these assignments must exist in
    // ListesEntete. The handlers also fire when code changes a list, which is why RemplirListe
    // raises the counter.
    FListes[QStringLiteral("CatcompteCli")]->OnEditValueChanged = [this](QObject *s) {
        CatComptePropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("CatRemise")]->OnEditValueChanged = [this](QObject *s) {
        CatRemisePropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("Depot")]->OnEditValueChanged = [this](QObject *s) {
        DepotPropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("Magasin")]->OnEditValueChanged = [this](QObject *s) {
        MagasinPropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("Catstock")]->OnEditValueChanged = [this](QObject *s) {
        CatstockPropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("Tarif")]->OnEditValueChanged = [this](QObject *s) {
        TarifPropertiesEditValueChanged(s);
    };
    FListes[QStringLiteral("Modereglement")]->OnEditValueChanged = [this](QObject *s) {
        ModereglementPropertiesEditValueChanged(s);
    };
    FRepresentant = new TKvButtonEdit(this);
    FRepresentant->setObjectName(QStringLiteral("Representant"));
    // The order of the two AddButton calls sets the index given to OnButtonClick: 0 chooses a
    // representative, 1 clears it. RepresentantPropertiesButtonClick tests for 1.
    FRepresentant->AddButton(QStringLiteral("Choisir"));
    FRepresentant->AddButton(QString(), QIcon(QStringLiteral(":/kit/BTCLEARFILTER.png")));
    FRepresentant->SetTextHint(QStringLiteral("Choix d'un représentant"));
    FRepresentant->OnButtonClick = [this](QObject *s, int i) { RepresentantPropertiesButtonClick(s, i); };
    placer(QStringLiteral("itmChoixRepresentant"), FRepresentant, QStringLiteral("Représentant"));
    auto *remiseP = new TKvSpinEdit(this);
    remiseP->setObjectName(QStringLiteral("RemiseP"));
    // A percentage from 0 to 100 with two decimals, not tied to a header field.
    remiseP->setRange(0, 100);
    remiseP->setDecimals(2);
    remiseP->setSuffix(QStringLiteral(" %"));
    placer(QStringLiteral("itmRemiseP"), remiseP, QStringLiteral("Remise"));
    auto *totalHTR = new Tkv7EditMontant(this);
    totalHTR->setObjectName(QStringLiteral("TotalHTR"));
    placer(QStringLiteral("itmTotalHTR"), totalHTR, QStringLiteral("Tht R"));
    // Balances are computed by the frame, never typed.
    for (const auto &[nom, item, titre] : {std::tuple{"SoldePrecedant", "itmSoldeActuel", "Solde"},
                                           std::tuple{"SoldeFinal", "itmSoldeFinal", "Solde final"},
                                           std::tuple{"SoldeMax", "ItmSoldeMax", "Solde max"}}) {
        // The editor and its item have different names: SoldePrecedant sits in itmSoldeActuel.
        // Solde looks for the first, while AppliquerDroits shows or hides the second.
        auto *solde = new Tkv7EditMontant(this);
        solde->setObjectName(QLatin1String(nom));
        solde->Properties().SetReadOnly(true);
        placer(QLatin1String(item), solde, QString::fromUtf8(titre));
    }
    for (const auto &[nom, item, titre] :
         {std::tuple{"btFicheTiers", "itmbtFicheTiers", "Fiche tièrs"},
          std::tuple{"btFicheCompteTiers", "itmbtFicheCompteTiers", "Compte tièrs"},
          std::tuple{"btEcheancier", "itmBtEcheancier", "Echéancier"}}) {
        auto *b = new QPushButton(QString::fromUtf8(titre), this);
        b->setObjectName(QLatin1String(nom));
        // The button carries its own text, so the item's caption is turned off.
        placer(QLatin1String(item), b, QString())->SetShowCaption(false);
    }
    // A button click is a user action: what it raises is shown there and goes no further.
    auto bouton = [this](const char *nom, void (TFrBaseDoc::*f)()) {
        connect(BoutonFiche(QLatin1String(nom)), &QPushButton::clicked, this, [this, f] {
            try {
                (this->*f)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    // The three buttons are looked up by object name, so this wiring has to follow the loop that
    // creates them.
    bouton("btFicheTiers", &TFrBaseDoc::btFicheTiersClick);
    bouton("btFicheCompteTiers", &TFrBaseDoc::btFicheCompteTiersClick);
    bouton("btEcheancier", &TFrBaseDoc::btEcheancierClick);
    FCommerciale = new Tkv7ComboGrid(this);
    FCommerciale->setObjectName(QStringLiteral("Commerciale"));
    Tkv7CustomComboGridProperties &p = FCommerciale->Properties();
    // The combo stores the id and shows RAISONSOCIALE. Both must be columns of the query that
    // Loaded sets, as must the names given to the grid columns below.
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("RAISONSOCIALE");
    p.StoringName = QStringLiteral("CommercialeRAISONSOCIALE");
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] :
         {std::tuple{"CODECLIENT", "Code employe", false}, std::tuple{"RAISONSOCIALE", "Nom ", true},
          std::tuple{"OBSERVATION", "Observation", true}}) {
        TGridColItem &c = p.GridCols.Add();
        c.Name = QLatin1String(name);
        c.Title = QString::fromUtf8(title);
        c.Visible = visible;
    }
    // The arguments are ignored: the handler reads the chosen key back from FCommerciale itself.
    p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &) {
        CommercialePropertiesSelectRecord();
    };
    placer(QStringLiteral("itmCommerciale"), FCommerciale, QStringLiteral("Commerciale"));
}

void TFrBaseDoc::Loaded() {
    // "order by 3" sorts on the third selected column, RAISONSOCIALE, so adding a column in front
    // of it would silently change the order of the list. Rows with a deletion date are left out.
    FCommerciale->Properties().SQL = QStringList{QStringLiteral(
        "select c.id, c.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION from client c where c.typex = 7 and "
        "c.ISCOMMERCIAL = true AND c.datesuppression IS NULL order by 3\r\n")};
}

TBarItem *TFrBaseDoc::BarItem(const QString &AName) const {
    return FBarMan->ItemByName(AName);
}

TLayoutItem *TFrBaseDoc::LayoutItem(const QString &AName) const {
    return LayoutBase()->FindItem(AName);
}

// Gives nullptr for a name that is not in ListesEntete, as value() returns a default entry for an
// unknown key.
TKvComboBox *TFrBaseDoc::Liste(const QString &AName) const {
    return FListes.value(AName);
}

// Searches the frame's children by object name and type; the result is nullptr when either does
// not match.
Tkv7EditMontant *TFrBaseDoc::Solde(const QString &AName) const {
    return findChild<Tkv7EditMontant *>(AName);
}

TKvTextEdit *TFrBaseDoc::Codeclient() const {
    return findChild<TKvTextEdit *>(QStringLiteral("Codeclient"));
}

QPushButton *TFrBaseDoc::BoutonFiche(const QString &AName) const {
    return findChild<QPushButton *>(AName);
}

// ---------------------------------------------------------------------------------------------
// Creation and loading

void TFrBaseDoc::CreateFrame() {
    // The base class goes first. The callbacks below are then set before the closing Actualiser,
    // so that a modified state set during the load already reaches SurModificationUtilisateur.
    TFrBaseFiche::CreateFrame();
    FmainBar->SetVisible(true);
    // The time is left out only for a new document whose category keeps dates without time. A
    // saved document of the same category still shows hours, minutes and seconds, and so does one
    // without category information.
    const bool dateSeule = CatInfo() && CatInfo()->DateNoTime() && InfoParams()->IsNewDoc();
    FDateOper->setDisplayFormat(dateSeule ? QStringLiteral("dd/MM/yyyy")
                                          : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    OnModifiedUser = [this](QObject *, bool m) { SurModificationUtilisateur(m); };
    FdocUtil = std::make_unique<TKvImpressionDoc>(
        [this](QStringList &AParams) {
            // One currency text serves both amounts in words, the total with tax and the sum paid.
            // The values are read from the header row each time the callback runs, so they follow
            // the current document.
            const QString devise = QStringLiteral("DINARS ALGERIEN ");
            TDataSet *entete = FModFact->Facture();
            AParams << QStringLiteral("CODETEMPFACT=") + GUIDToString(InfoParams()->Id())
                    << QStringLiteral("CATCOMPTE=") + GUIDToString(InfoParams()->CatCompteCli())
                    << QStringLiteral("MONTANTLETTRE=") +
                           AmountToWords(entete->FieldByName(QStringLiteral("ttc"))->AsFloat(), devise)
                    << QStringLiteral("MONTANTPAYE=") +
                           AmountToWords(entete->FieldByName(QStringLiteral("montantpaye"))->AsFloat(),
                                         devise);
        },
        [this](TGUID &ACatGuid, TGUID &ADocGuid, TTypeExec) {
            // what is printed is what is saved: a new or changed document is saved first
            if ((ModifiedByUser() || InfoParams()->IsNewDoc()) && !SaveAndReload())
                return false;
            // Filled in only once any needed save has succeeded. When the save fails, the callback
            // returns false and leaves both GUIDs as they came in. A saved document without
            // changes skips the save and goes straight to this point.
            ACatGuid = InfoParams()->CodeCat();
            ADocGuid = InfoParams()->Id();
            return true;
        });
    TFrBaseFiche::Actualiser();
}

void TFrBaseDoc::SurModificationUtilisateur(bool AModified) {
    // The display is refreshed for both values of the flag; the timer runs only while there is
    // something unsaved. Starting a QTimer that is already running restarts its count, so a new
    // notification after 15 seconds gives another full 20.
    AfficherEtatSauvegarde();
    if (AModified)
        FRecoveryTimer->start();
    else
        FRecoveryTimer->stop();
}

void TFrBaseDoc::Actualiser(const TGUID &) {
    // With the error flag set in the parameters nothing is loaded, and neither the modified flag
    // nor the display is touched.
    if (InfoParams()->flgError)
        return;
    try {
        // For the whole load the change handlers take the new values as coming from code. The
        // guard lives inside the try block, so it is lowered before the modified flag is set
        // below, whether the load succeeds or throws.
        const TCompteurDataChg g(*this);
        // The header row comes first because the Support... calls after it read fields from it,
        // such as codereglement_id and mag_id.
        LierEntete();
        DefinirLimitesDate();
        SupportModeReglement(true);
        SupportTarif(true);
        SupportCatCompte(true);
        {
            // The store list of a saved document shows the header's store: choosing it there must
            // not write it back nor move lines that are kept in other stores.
            const bool avant = flgNotEditMag;
            // While the flag is set, SetMag returns without writing. For a new document it is
            // false, so the store the list settles on does go into the header. The former value is
            // put back on both ways out.
            flgNotEditMag = !InfoParams()->IsNewDoc();
            try {
                SupportMagasin(true);
            } catch (...) {
                flgNotEditMag = avant;
                throw;
            }
            flgNotEditMag = avant;
        }
        SupportDepot(true);
        SupportCatRemise(true);
        // A document without a kind gets 0, which is in none of the lists of kinds, so the
        // optional parts stay hidden for it.
        const int kind = InfoParams()->TypeX().value_or(0);
        const bool rep = KindIn(kind, {1, 2, 3, 4, 5, 13, 14, 19, 26});
        LayoutItem(QStringLiteral("itmChoixRepresentant"))->SetVisible(rep);
        if (rep)
            FRepresentant->SetEditValue(RaisonSocialeTiers(
                FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("coderep_id"))));
        ApresChargement();
        // AppliquerDroits does its work once and then returns at once. Resetting the mark makes it
        // run again for the document just loaded, and it follows ApresChargement so that it judges
        // the finished state.
        FVisibilityChecked = false;
        AppliquerDroits();
    } catch (...) {
        // A failed load still leaves a consistent flag and display before the error goes on to the
        // caller.
        SetModifiedByUser(InfoParams()->IsNewDoc() && !flgChargeLie);
        AfficherEtatSauvegarde();
        throw;
    }
    // A new document starts as modified unless flgChargeLie is set; a saved one starts as
    // unmodified. Set after the guard has gone, this replaces whatever the load itself may have
    // marked.
    SetModifiedByUser(InfoParams()->IsNewDoc() && !flgChargeLie);
    AfficherEtatSauvegarde();
    if (ModifiedByUser())
        ActualiseMontantsLater();
    // Posted rather than called. The message comes back in TraiterMessage, which calls
    // RazModification unless the document comes from a recovery file.
    Messenger()->Post(WM_RAZMODIFICATION, InfoParams()->IsNewDoc() ? 1 : 0);
}

// Opens the header row, an existing one through EditDoc or a new one through AddDoc, and notes the
// values it starts with. Actualiser calls this with the counter raised.
void TFrBaseDoc::LierEntete() {
    const int kind = InfoParams()->TypeX().value_or(0);
    TLayoutItem *itmCommerciale = LayoutItem(QStringLiteral("itmCommerciale"));
    itmCommerciale->SetVisible(KindIn(kind, {1, 2, 10, 13, 21, 22, 26, 29, 32}) &&
                               infostock.CheckCommercial());
    TKvPgDataSet *fact = FModFact->Facture();
    if (!InfoParams()->IsNewDoc()) {
        // While EditDoc opens the row, SetMag must not write a store into it. The flag is dropped
        // again even if EditDoc throws, since it would otherwise block later changes of store.
        flgNotEditMag = true;
        try {
            FModFact->EditDoc();
        } catch (...) {
            flgNotEditMag = false;
            throw;
        }
        flgNotEditMag = false;
        // The store, target store, number and payment mode are noted before any list is filled or
        // edit made, so these members hold what was saved and not what the screen shows later.
        FOldMag = FModFact->GetGuidField(fact, QStringLiteral("mag_id"));
        FOldMagDest = FModFact->GetGuidField(fact, QStringLiteral("magdest_id"));
        FOldNumfact = fact->FieldByName(QStringLiteral("NUMFACT"))->AsString();
        FOldCodeRegl = FModFact->GetGuidField(fact, QStringLiteral("codereglement_id"));
        TKvPgDataSet *liens = FModFact->lienfactColle();
        // The dataset is closed before its parameter changes and then reopened, so the links shown
        // are those of this document and not of the one loaded before.
        liens->Close();
        liens->ParamByName(QStringLiteral("codefactcolle_id"))->SetAsGuid(InfoParams()->Id());
        liens->Open();
        FModFact->LoadJournal(InfoParams()->Id());
    } else {
        // A new document must accept the store chosen by SupportMagasin, so writing is allowed
        // again in case an earlier load left the flag set.
        flgNotEditMag = false;
        FModFact->AddDoc();
        // Read after AddDoc, which creates the row: these are the number and date the new document
        // starts with.
        FOldNumfact = fact->FieldByName(QStringLiteral("NUMFACT"))->AsString();
        FOlddatefact = fact->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
        // A new document has no events yet. The journal of a document shown earlier in this frame
        // is closed and hidden, and the history button gets its plain caption back.
        FModFact->JournalDoc()->Close();
        FgrpJournal->SetVisible(false);
        BarItem(QStringLiteral("btHistorique"))->SetCaption(QStringLiteral("Historique"));
    }
    // Done for new and saved documents alike. An empty GUID is skipped, which leaves the combo as
    // it is.
    const TGUID commercial = FModFact->GetGuidField(fact, QStringLiteral("commercial_id"));
    if (itmCommerciale->Visible() && !commercial.IsEmpty())
        FCommerciale->SetKeyFieldValue(GUIDToString(commercial));
}

void TFrBaseDoc::DefinirLimitesDate() {
    // Both limits start at 0, which counts as no limit. A start of 0, or an end before the start
    // such as 45000 and 44000, leaves the date editor's range unchanged; a valid pair is turned
    // into calendar dates.
    TDateTime deb = 0, fin = 0;
    InfoUserDossier()->ExerciceDatePeriode().Limites(deb, fin);
    if (deb > 0 && fin >= deb)
        FDateOper->setDateRange(DateTime::ToQDate(deb), DateTime::ToQDate(fin));
}

// ---------------------------------------------------------------------------------------------
// Private messages

void TFrBaseDoc::PosterCommande(int AMsg) {
    Messenger()->Post(AMsg);
}

void TFrBaseDoc::ActualiseMontantsLater() {
    // Posting puts the computing of the amounts after the current load, when the lists and rights
    // are in place. The WM_ACTUALISEMONTANTS case then runs it.
    Messenger()->Post(WM_ACTUALISEMONTANTS);
}

// Carries out the posted commands. True means the message was dealt with here; false leaves it to
// the caller.
bool TFrBaseDoc::TraiterMessage(int AMsg, qintptr AWParam, qintptr) {
    switch (AMsg) {
    case WM_FICHETIERS:
        // Goes through the button so that the error handling wired to its click applies here too.
        // As with any Qt button, click() does nothing while it is disabled.
        BoutonFiche(QStringLiteral("btFicheTiers"))->click();
        return true;
    case WM_ENVOYER:
        FdocUtil->btEnvoyerClick();
        return true;
    case WM_ETAT:
        FdocUtil->btEtatClick();
        return true;
    case WM_APERCU:
        FdocUtil->BtPerviewClick();
        return true;
    case WM_IMPRIMER:
        FdocUtil->btPrintClick(true);
        return true;
    case WM_VALIDER:
        SauverDocEtQuitter();
        return true;
    case WM_ACTUALISER:
        SaveAndReload();
        return true;
    case WM_RAZMODIFICATION:
        // A document restored from a recovery file keeps its modified mark, because its content
        // has not been saved yet.
        if (FRecoverySourceFile.isEmpty())
            RazModification();
        return true;
    case WM_SAUVERNOUVEAU:
        SaveAndNewDoc();
        return true;
    case WM_IMPRIMERNOUVEAU:
        // Cleared first so that the test after printing sees only an error from this run. A flag
        // left from earlier would otherwise prevent the new document from being started after a
        // good print.
        InfoParams()->flgError = false;
        FdocUtil->btPrintClick(true);
        if (!InfoParams()->flgError)
            SaveAndNewDoc();
        return true;
    case WM_ACTUALISEMONTANTS: {
        // Recomputing amounts is no user edit, so the modified state is noted and put back, also
        // when the computing throws. The guard is scoped to the try block and is gone before the
        // flag is restored.
        const bool avant = ModifiedByUser();
        try {
            const TCompteurDataChg g(*this);
            ActualiseMontants();
        } catch (...) {
            SetModifiedByUser(avant);
            throw;
        }
        SetModifiedByUser(avant);
        return true;
    }
    default:
        (void)AWParam;
        return false;
    }
}

void TFrBaseDoc::ActualiseMontants() {
    // At this level only the visibility of the schedule button depends on the amounts.
    LayoutItem(QStringLiteral("itmBtEcheancier"))->SetVisible(EcheancierPossible());
}

// ---------------------------------------------------------------------------------------------
// Data

TKvPgDataSet *TFrBaseDoc::GetDataSet() {
    return FModFact->Facture();
}

void TFrBaseDoc::FermerDonnees() {
    // Closing the datasets empties the bound editors. The counter keeps the handlers from taking
    // that for input, such as a cleared number ending automatic numbering.
    const TCompteurDataChg g(*this);
    FModFact->Facture()->Close();
    FModFact->Client()->Close();
    FModFact->lienfactColle()->Close();
    FModFact->delDocEdit();
}

int TFrBaseDoc::GetAttribDra() const {
    // Gives 1 exactly when Actualiser would mark the document as modified, that is a new one
    // without flgChargeLie. A saved document gives 2, and so does a new one with the flag set.
    return (!InfoParams()->IsNewDoc() || flgChargeLie) ? 2 : 1;
}

QString TFrBaseDoc::GetNumDoc() {
    TKvPgDataSet *f = FModFact->Facture();
    // The text is empty while the header is closed, so the title can be built before or after the
    // row is open.
    return f->Active() ? f->FieldByName(QStringLiteral("NUMFACT"))->AsString() : QString();
}

// The common way to write to the header from code. The counter stays raised while AProc runs, so
// the bound editors showing the new values do not set off the handlers again. The row is put into
// edit state when needed and left there: nothing is posted here, the save does that. AProc runs
// before the method returns, which is why callers may capture locals by reference.
void TFrBaseDoc::EcrireEntete(const std::function<void(TKvPgDataSet *)> &AProc) {
    const TCompteurDataChg g(*this);
    TKvPgDataSet *f = FModFact->Facture();
    if (f->State() != dsEdit && f->State() != dsInsert)
        f->Edit();
    AProc(f);
}

void TFrBaseDoc::SetMag(const TGUID &ACodeMag) {
    // Nothing is written while a load blocks the store or while the header is closed. The
    // parameters are not touched either way; the callers set those themselves.
    if (flgNotEditMag || !FModFact->Facture()->Active())
        return;
    EcrireEntete([&](TKvPgDataSet *f) { FModFact->SetGuidField(f, QStringLiteral("mag_id"), ACodeMag); });
}

// ---------------------------------------------------------------------------------------------
// Header lists

TGUID TFrBaseDoc::GetComboGuid(const TKvComboBox *ACombo) {
    // The leading :: calls the free function of the same name. Without it the method would call
    // itself without end.
    return ::GetComboGuid(ACombo);
}

bool TFrBaseDoc::ListeApplicable(const QString &AItem, bool AApplies) {
    // Only ever hides the item. When the list applies, its visibility is left alone, so an editor
    // that has hidden it for reasons of its own keeps it hidden.
    if (!AApplies)
        LayoutItem(AItem)->SetVisible(false);
    return AApplies;
}

TGUID TFrBaseDoc::RemplirListe(const QString &AName, const std::function<TGUID(TKvComboBox *)> &AFill) {
    // Filling a list changes its value and would fire its change handler; the counter prevents
    // that. The GUID returned is the one AFill settles on, and the caller stores it in the
    // parameters, since the handler did not. AName must be a key of FListes.
    const TCompteurDataChg g(*this);
    return AFill(FListes.value(AName));
}

bool TFrBaseDoc::SupportModeReglement(bool AFill) {
    // As in the other Support... methods, a missing category gives kind 0, which belongs to no
    // list: the item is hidden and the answer is false. With AFill false the method only answers
    // whether the list applies.
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(QStringLiteral("itmModeReglement"),
                         KindIn(kind, {1, 2, 3, 4, 5, 13, 14, 15, 16, 20, 21, 22, 26, 29, 30, 32})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        const TGUID avant = p->Codereglement();
        p->SetCodereglement(RemplirListe(QStringLiteral("Modereglement"), [&](TKvComboBox *c) {
            return infostock.remplissage_modereglement(c, -1, avant, false);
        }));
        // The mode's details are fetched only for a new document, and only when the list settled
        // on another mode or the header has none yet. With mode A in both the parameters and the
        // header nothing is done; with A in the parameters and an empty header field they are
        // fetched.
        if (p->IsNewDoc() && !p->Codereglement().IsEmpty() &&
            (p->Codereglement() != avant ||
             FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("codereglement_id")).IsEmpty())) {
            const TCompteurDataChg g(*this);
            FModFact->getInfoModeRegl(true);
        }
    }
    return true;
}

bool TFrBaseDoc::SupportTarif(bool AFill) {
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(QStringLiteral("itmTarif"), KindIn(kind, {1, 2, 6, 21, 22, 26, 27, 29, 32})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        p->SetTarif(RemplirListe(QStringLiteral("Tarif"), [&](TKvComboBox *c) {
            return infostock.remplissage_catprix(c, -1, p->Tarif(), false);
        }));
        // Only a new document takes the price list from the combo. Filling the list for a saved
        // one leaves its header field alone, so opening it does not change it.
        if (p->IsNewDoc() && !p->Tarif().IsEmpty())
            EcrireEntete([&](TKvPgDataSet *f) {
                FModFact->SetGuidField(f, QStringLiteral("codecatprix_id"), p->Tarif());
            });
    }
    return true;
}

bool TFrBaseDoc::SupportCatCompte(bool AFill) {
    // A negative value means not yet known. Filling sets it to 1, after which a plain question is
    // answered without looking at the kind again. A refusal is not remembered, so it is worked out
    // each time.
    if (!AFill && FSupportCatCompte >= 0)
        return FSupportCatCompte > 0;
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(QStringLiteral("itmCatCompte"),
                         KindIn(kind, {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 21, 22, 24, 29, 30, 32})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        // Without an account of its own the document shows the one its category moves: the
        // first account by name may hold nothing of the third party.
        const TGUID compte =
            p->CatCompteCli().IsEmpty() && CatInfo() ? CatInfo()->CatCompteMouvement() : p->CatCompteCli();
        p->SetCatCompteCli(RemplirListe(QStringLiteral("CatcompteCli"), [&](TKvComboBox *c) {
            return infostock.remplissage_catcompte(c, -1, compte, false);
        }));
        FSupportCatCompte = 1;
    }
    return true;
}

bool TFrBaseDoc::SupportMagasin(bool AFill) {
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(
            QStringLiteral("itmMagasin"),
            KindIn(kind, {1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16, 18, 26, 28, 29, 30, 31, 33})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        // Read before SetMag so that the comparison further down sees a real change in the header.
        // If the field was empty and the list settles on store A, SetMag writes A and the number
        // is adjusted. If SetMag is blocked, the field is unchanged and the number stays as it is.
        const TGUID avant = FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("mag_id"));
        p->Setmag(RemplirListe(QStringLiteral("Magasin"), [&](TKvComboBox *c) {
            return infostock.remplissage_Magasin(c, -1, p->mag(), false);
        }));
        SetMag(p->mag());
        // The store the list settles on may carry the tag and the counter of the number: a new
        // document shows the number it will be saved under.
        if (p->IsNewDoc() && FModFact->Facture()->Active() &&
            FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("mag_id")) != avant) {
            const TCompteurDataChg g(*this);
            FModFact->AjusterNumDoc();
        }
    }
    return true;
}

bool TFrBaseDoc::SupportDepot(bool AFill) {
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(QStringLiteral("ItmDepot"), KindIn(kind, {1, 8, 10, 26, 31})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        // The depot goes only into the parameters; no header field is written for it here or in
        // its change handler.
        p->SetArtDepot(RemplirListe(QStringLiteral("Depot"), [&](TKvComboBox *c) {
            return infostock.remplissage_Depots(c, -1, p->ArtDepot(), true);
        }));
    }
    return true;
}

bool TFrBaseDoc::SupportCatRemise(bool AFill) {
    TCategorieFacture *cat = CatInfo();
    const int kind = cat ? cat->Typex() : 0;
    // cat is tested before ModeRemise() is read, and a missing category makes the method return
    // here, so the code below can use cat without testing it again.
    if (!ListeApplicable(QStringLiteral("itmCatRemise"),
                         cat && cat->ModeRemise() != -1 &&
                             KindIn(kind, {1, 2, 3, 4, 5, 22, 26, 27, 29, 30, 32})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        // Without a discount of its own the document takes the category's, and the list then
        // starts from that one.
        if (p->CatRemise().IsEmpty())
            p->SetCatRemise(cat->Catpayrem());
        p->SetCatRemise(RemplirListe(QStringLiteral("CatRemise"), [&](TKvComboBox *c) {
            return infostock.remplissage_Remise(c, -1, p->CatRemise(), false);
        }));
        // A mode of 0 lets the user change the discount. Mode -1 has already hidden the list, and
        // any other value shows it without allowing a change.
        LayoutItem(QStringLiteral("itmCatRemise"))->SetEnabled(cat->ModeRemise() == 0);
    }
    return true;
}

bool TFrBaseDoc::SupportCatStock(bool AFill) {
    if (!AFill && FSupportCatStock >= 0)
        return FSupportCatStock > 0;
    const int kind = CatInfo() ? CatInfo()->Typex() : 0;
    if (!ListeApplicable(QStringLiteral("itmCatstock"),
                         KindIn(kind, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 28, 29, 30, 31})))
        return false;
    if (AFill) {
        TDocInfoParams *p = InfoParams();
        // Unless the caller chose one, the stock shown and checked is the one the save moves: the
        // stock category the document's category belongs to, by the server's own rule.
        TGUID defaut = p->CatStock();
        if (defaut.IsEmpty() && !p->CodeCat().IsEmpty()) {
            auto q = TKvPgSql::CreateRead(
                QStringLiteral(
                    "SELECT catstock_id FROM velmor_runtime.catstock_documents WHERE catfact_id = :cat"),
                true);
            q->ParamByName(QStringLiteral("cat"))->SetAsGuid(p->CodeCat());
            q->Execute();
            // With no row, or a null in it, the default stays empty and the choice is left to the
            // function that fills the list.
            if (!q->Eof() && !q->AsIsNull(0))
                defaut = q->AsUuid(0);
        }
        p->SetCatStock(RemplirListe(QStringLiteral("Catstock"), [&](TKvComboBox *c) {
            return infostock.remplissage_catstock(c, -1, defaut, false);
        }));
        FSupportCatStock = 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Change handlers

void TFrBaseDoc::CatComptePropertiesEditValueChanged(QObject *) {
    // Values set by code stop here. The other change handlers open with the same test, which is
    // what makes TCompteurDataChg effective.
    if (flgDataChg())
        return;
    InfoParams()->SetCatCompteCli(GetComboGuid(FListes.value(QStringLiteral("CatcompteCli"))));
    AfficherSoldes();
}

void TFrBaseDoc::CatRemisePropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    TDocInfoParams *p = InfoParams();
    p->SetCatRemise(GetComboGuid(FListes.value(QStringLiteral("CatRemise"))));
    EcrireEntete([&](TKvPgDataSet *f) {
        // The parameters, the category's discount details and the header field are all up to date
        // before ActualiseDoc passes the change on, so whatever reacts to it finds the new
        // discount.
        if (CatInfo())
            CatInfo()->GetInfoRemise(p->CatRemise());
        FModFact->SetGuidField(f, QStringLiteral("codecatpayrem_id"), p->CatRemise());
        ActualiseDoc(MCV_CATREMISE, GuidToText(p->CatRemise()));
    });
}

void TFrBaseDoc::DepotPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    InfoParams()->SetArtDepot(GetComboGuid(FListes.value(QStringLiteral("Depot"))));
    ActualiseDoc(MCV_DEPOT, GuidToText(InfoParams()->ArtDepot()));
}

void TFrBaseDoc::CatstockPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    InfoParams()->SetCatStock(GetComboGuid(FListes.value(QStringLiteral("Catstock"))));
    ActualiseDoc(MCV_CATSTOCK, GuidToText(InfoParams()->CatStock()));
}

void TFrBaseDoc::MagasinPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    TDocInfoParams *p = InfoParams();
    const TGUID id = GetComboGuid(FListes.value(QStringLiteral("Magasin")));
    // Choosing the same store again must neither give the document a new number nor send a change
    // to the rest of it.
    if (id == p->mag())
        return;
    p->Setmag(id);
    SetMag(id);
    EcrireEntete([&](TKvPgDataSet *f) {
        // The number can depend on the store, so an automatic one is drawn again for the new store
        // at the header's date; a typed number is kept. The write happens under the counter of
        // EcrireEntete, otherwise the number editor's handler would clear FautoNumfact and this
        // would work only once.
        if (FModFact->FautoNumfact)
            f->FieldByName(QStringLiteral("NUMFACT"))
                ->SetAsString(ProchainNumeroDocument(p->CodePeriode(), p->CodeCat(), id,
                                                     f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime(),
                                                     false));
        ActualiseDoc(MCV_MAGASIN, GuidToText(id));
    });
}

void TFrBaseDoc::TarifPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    TDocInfoParams *p = InfoParams();
    const TGUID id = GetComboGuid(FListes.value(QStringLiteral("Tarif")));
    // Both places must agree before the change is skipped. With the list's price in the parameters
    // but an empty header field, the method goes on and writes the field.
    if (id == p->Tarif() &&
        id == FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("codecatprix_id")))
        return;
    p->SetTarif(id);
    EcrireEntete([&](TKvPgDataSet *f) {
        FModFact->SetGuidField(f, QStringLiteral("codecatprix_id"), id);
        ActualiseDoc(MCV_TARIF, GuidToText(id));
    });
}

void TFrBaseDoc::ModereglementPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    TDocInfoParams *p = InfoParams();
    const TGUID id = GetComboGuid(FListes.value(QStringLiteral("Modereglement")));
    if (id == p->Codereglement())
        return;
    p->SetCodereglement(id);
    {
        // getInfoModeRegl is called outside EcrireEntete, so the counter is raised by hand. The
        // block ends it before the footer is shown.
        const TCompteurDataChg g(*this);
        FModFact->getInfoModeRegl(true);
        ActualiseDoc(MCV_MODEREGLEMENT, GuidToText(id));
    }
    AfficherPied();
}

void TFrBaseDoc::DateOperPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    // Taken at the start because SetDate below changes the very editor whose handler is running,
    // which would call it again.
    const TCompteurDataChg g(*this);
    TDateTime d = FDateOper->Date();
    if (CatInfo() && CatInfo()->DateNoTime()) {
        // The whole part of the value is the day, the fraction the time: 45292.75 becomes 45292.0,
        // the same day at midnight.
        d = std::floor(d);
        FDateOper->SetDate(d);
    }
    TKvPgDataSet *f = FModFact->Facture();
    // Compared after the time has been cut off, so picking another hour of the same day changes
    // nothing for a category without time, and the number is not drawn again.
    if (f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime() == d)
        return;
    EcrireEntete([&](TKvPgDataSet *h) {
        h->FieldByName(QStringLiteral("DATEFACT"))->SetAsDateTime(d);
        if (FModFact->FautoNumfact)
            h->FieldByName(QStringLiteral("NUMFACT"))
                ->SetAsString(ProchainNumeroDocument(InfoParams()->CodePeriode(), InfoParams()->CodeCat(),
                                                     InfoParams()->mag(), d, false));
        ActualiseDoc(MCV_DATEFACT, 0);
    });
}

void TFrBaseDoc::NumfactPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    // From now on a change of store or date leaves the number alone, as both handlers test this
    // flag before drawing a new one.
    FModFact->FautoNumfact = false;
}

void TFrBaseDoc::MONTANTPAYEPropertiesEditValueChanged(QObject *) {
    if (flgDataChg())
        return;
    // The amount comes from the header field rather than from the editor. Zero or a negative sum
    // is not remembered: after 500 and then 0, FmontantpayeSaisie still holds 500.
    const double paye = FModFact->Facture()->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat();
    if (paye > 0)
        FModFact->FSaisieChamps.FmontantpayeSaisie = paye;
}

void TFrBaseDoc::RepresentantPropertiesButtonClick(QObject *, int AButtonIndex) {
    if (flgDataChg())
        return;
    if (AButtonIndex == 1) {
        // The text shown, the parameter and the header field are emptied together so that none of
        // them still names the former representative.
        EcrireEntete([&](TKvPgDataSet *f) {
            FRepresentant->SetEditValue(QString());
            InfoParams()->SetCodeRep(TGUID());
            f->FieldByName(QStringLiteral("coderep_id"))->Clear();
        });
        // Set by hand, since the write ran with the counter raised and should still count as
        // something the user did.
        SetModifiedByUser(true);
        return;
    }
    // The list of third parties, opened through the registry as a choice; until the third-party
    // screens register it the user is told that it is coming.
    TFormeItem *liste = Formes().ActionByClassName(QStringLiteral("TFoKvListeClient"));
    if (!liste) {
        AfficherFonctionnaliteEnMigration(FRepresentant);
        return;
    }
    // Stays empty when the list hands nothing back, and the method then ends without touching the
    // document. When several records were selected, the first one is taken.
    TGUID choisi;
    liste->execute([this](TCustomInfoParams &p) { p.SetTypeOper(InfoParams()->TypeCli()); },
                   // The third-party list hands its choice back as its record id.
                   [&choisi](TCustomInfoParams &p) {
                       if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&p);
                           l && !l->SelectedCode().isEmpty())
                           choisi = l->SelectedCode().first().Code;
                       else
                           choisi = p.Id();
                   },
                   false);
    if (choisi.IsEmpty())
        return;
    EcrireEntete([&](TKvPgDataSet *f) {
        InfoParams()->SetCodeRep(choisi);
        FRepresentant->SetEditValue(RaisonSocialeTiers(choisi));
        FModFact->SetGuidField(f, QStringLiteral("coderep_id"), choisi);
    });
    SetModifiedByUser(true);
}

void TFrBaseDoc::CommercialePropertiesSelectRecord() {
    if (flgDataChg())
        return;
    TGUID id;
    // A key that is no valid GUID, or an empty one as after the clear button, clears the field
    // instead of storing a meaningless value.
    const bool ok = TryTextToGuid(FCommerciale->KeyFieldValue().toString(), id);
    EcrireEntete([&](TKvPgDataSet *f) {
        if (ok && !id.IsEmpty())
            FModFact->SetGuidField(f, QStringLiteral("commercial_id"), id);
        else
            f->FieldByName(QStringLiteral("commercial_id"))->Clear();
    });
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Rights, lock and state

bool TFrBaseDoc::DocumentVerrouille() const {
    TKvPgDataSet *f = FModFact->Facture();
    // A closed header counts as not locked, and the test for it comes first so that VERROU is not
    // read from it. One of the three reasons is enough: the stored lock, flgDejaOuvert or the
    // module's interval check.
    return f->Active() && (f->FieldByName(QStringLiteral("VERROU"))->AsBoolean() || FModFact->flgDejaOuvert ||
                           FModFact->CheckIntervalVerrou());
}

bool TFrBaseDoc::AppliquerDroits() {
    // The work is done once per load or lock change. Callers that need it again set
    // FVisibilityChecked to false first, and the result tells whether anything was done.
    if (FVisibilityChecked)
        return false;
    // Set before the work starts, so a call made from inside it returns at once.
    FVisibilityChecked = true;
    // Bar and layout are held still while many items change. Both calls need their EndUpdate on
    // each way out, hence the catch block that releases them and throws on.
    FBarMan->BeginUpdate();
    LayoutBase()->BeginUpdate();
    try {
        TDocInfoParams *p = InfoParams();
        MasquerBoutonsRefuses(FBarMan, TCT_DOCUMENT, p->CodeCat(), TSTRL_ETAT);
        // From the history journal, in a closed exercise or in another one than the session's.
        const bool contexte = p->IsEditedFromJournal() || p->isPeriodeReadOnly();
        // Bit 8 of Attrib acts like the context above: a saved document becomes read-only and the
        // lock button is not offered. With Attrib 10 (8 + 2) it is read-only in spite of bit 2;
        // with 2 it can be edited unless locked; with 0 it is read-only.
        const bool droits = contexte || (p->Autorisation().Attrib & 8);
        FbuttonVerrouVisible = !droits && AccesAutorise(QStringLiteral("btDeverrou"), p->CompoType(),
                                                        p->CodeCat(), p->IndexAccList());
        // A new document is not made read-only here, whatever its rights say.
        const bool ro = !p->IsNewDoc() && (droits || DocumentVerrouille() || !(p->Autorisation().Attrib & 2));
        // Has to come before the title, the buttons and the lists below, as they all ask
        // readonly().
        Setreadonly(ro);
        SetTitleForm(GetNumDoc() + (readonly() ? QStringLiteral(" «En lecture seule»") : QString()));
        BarItem(QStringLiteral("btEditEcheancier"))
            ->SetVisible(DocumentEcheancier().IsEmpty() ? ivNever : ivAlways);
        const int kind = p->TypeX().value_or(0);
        if (!SupportModeReglement(false) && kind != 19) {
            BarItem(QStringLiteral("btCompteCli"))->SetVisible(ivNever);
            LayoutItem(QStringLiteral("itmbtFicheCompteTiers"))->SetVisible(false);
        }
        // False means prices may be changed. With ModifPrix granted, bit 8 clear and no special
        // context it is false for any kind. Without ModifPrix it is true for kind 2 but false for
        // kind 3, which is not in the list.
        FReadOnlyPrixDoc = (!contexte && !(p->Autorisation().Attrib & 8) && p->Autorisation().ModifPrix)
                               ? false
                               : KindIn(kind, {1, 2, 22, 26, 32});
        for (const char *n :
             {"btChgTiers", "btRecalculer", "btImporter", "btcsv", "btValider", "btEditTiers"})
            if (TBarItem *b = BarItem(QLatin1String(n)); b && readonly())
                b->SetVisible(ivNever);
        // The number may be adjusted only on a document that is both new and editable; one of the
        // two conditions failing hides the button.
        if (TBarItem *b = BarItem(QStringLiteral("btAjusterNumFact")); b && (readonly() || !p->IsNewDoc()))
            b->SetVisible(ivNever);
        if (TBarItem *b = BarItem(QStringLiteral("btEffacer")); b && (readonly() || !p->CanDelete()))
            b->SetVisible(ivNever);
        const bool soldes = SupportCatCompte(false);
        for (const char *n : {"itmSoldeActuel", "itmSoldeFinal", "ItmSoldeMax"})
            LayoutItem(QLatin1String(n))->SetVisible(soldes);
        LayoutItem(QStringLiteral("itmBtEcheancier"))->SetVisible(EcheancierPossible());
        TCategorieFacture *cat = CatInfo();
        // The price list stays visible but greyed out unless the document is editable, the
        // category uses price lists and the user may change them. cat is tested before it is used.
        LayoutItem(QStringLiteral("itmTarif"))
            ->SetEnabled(!readonly() && cat && cat->SupportTarif() && cat->Autorisation().Modiftarif);
        LayoutItem(QStringLiteral("itmChoixRepresentant"))->SetEnabled(!readonly());
        AfficherSoldes();
        // Reads both FbuttonVerrouVisible and readonly(), so it comes after they have been settled
        // above.
        AfficherBoutonsVerrou();
        AfficherEtatDocument();
    } catch (...) {
        LayoutBase()->EndUpdate();
        FBarMan->EndUpdate();
        throw;
    }
    LayoutBase()->EndUpdate();
    FBarMan->EndUpdate();
    return true;
}

void TFrBaseDoc::AfficherBoutonsVerrou() {
    // At most one of the pair is shown: btVerrou on an editable document, btDeverrou on a
    // read-only one, and neither when the user has no right to the lock.
    BarItem(QStringLiteral("btVerrou"))->SetVisible(FbuttonVerrouVisible && !readonly() ? ivAlways : ivNever);
    BarItem(QStringLiteral("btDeverrou"))
        ->SetVisible(FbuttonVerrouVisible && readonly() ? ivAlways : ivNever);
}

void TFrBaseDoc::btDeverrouClick() {
    if (flgDataChg())
        return;
    FModFact->FVerrouChanged = false;
    // Lets pending events be handled while the document is still editable, before SetVerrou makes
    // it read-only.
    QCoreApplication::processEvents();
    SetVerrou(true);
}

void TFrBaseDoc::btVerrouClick() {
    if (flgDataChg())
        return;
    // Tells the module that the lock was lifted by hand; the locking handler sets it back to
    // false. It is set before SetVerrou, whose call to AppliquerDroits asks the module again
    // whether the document is locked.
    FModFact->FVerrouChanged = true;
    SetVerrou(false);
}

// Changes the lock in the header row without saving it. The document is marked as modified, so the
// new lock is kept only once the user saves, and the state label says so until then.
void TFrBaseDoc::SetVerrou(bool FVerrou) {
    const TCompteurDataChg g(*this);
    SetModifiedByUser(true);
    EcrireEntete([&](TKvPgDataSet *f) {
        // A locked document has every field read-only: the lock itself must stay writable.
        TField *v = f->FieldByName(QStringLiteral("VERROU"));
        // The field's own read-only state is noted and put back, so that only this single write
        // gets through.
        const bool lecture = v->ReadOnly();
        v->SetReadOnly(false);
        v->SetAsBoolean(FVerrou);
        v->SetReadOnly(lecture);
    });
    // The lock decides between read-only and editable, so the rights are worked out afresh.
    FVisibilityChecked = false;
    AppliquerDroits();
}

int TFrBaseDoc::EtatSauvegarde() {
    // Unsaved changes win over read-only: a document that has just been locked but not saved gives
    // 1, so it can still be saved. Otherwise 2 is a new document with input, 3 a read-only one and
    // 0 one with nothing to save.
    if (ModifiedByUser())
        return InfoParams()->IsNewDoc() ? 2 : 1;
    return readonly() ? 3 : 0;
}

void TFrBaseDoc::AfficherEtatSauvegarde() {
    const TCompteurDataChg g(*this);
    auto *b = static_cast<TBarButton *>(BarItem(QStringLiteral("btSauveDoc")));
    const int etat = EtatSauvegarde();
    b->SetCaption(QStringLiteral("Sauver"));
    // The button is pressed and disabled when there is nothing to save (0 and 3), raised and
    // enabled when there is (1 and 2).
    b->SetDown(etat == 0 || etat == 3);
    b->SetEnabled(etat == 1 || etat == 2);
    switch (etat) {
    case 0:
        b->SetHint(InfoParams()->IsNewDoc() ? QStringLiteral("Nouveau document vide : rien à enregistrer")
                                            : QStringLiteral("Document enregistré"));
        break;
    case 1:
        b->SetHint(QStringLiteral("Enregistrer les modifications sans quitter"));
        break;
    case 2:
        b->SetHint(QStringLiteral("Enregistrer le nouveau document sans quitter"));
        break;
    default:
        b->SetHint(QStringLiteral("Document en lecture seule"));
        break;
    }
    AfficherEtatDocument();
}

void TFrBaseDoc::AfficherEtatDocument() {
    const bool nouveau = InfoParams()->IsNewDoc();
    // History and links need a document that exists in the database. A payment is also allowed on
    // a new one, but only after something has been entered.
    BarItem(QStringLiteral("btHistorique"))->SetEnabled(!nouveau);
    BarItem(QStringLiteral("btLiaisonDoc"))->SetEnabled(!nouveau);
    BarItem(QStringLiteral("btReglTiers"))->SetEnabled(!nouveau || ModifiedByUser());
    TBarItem *eff = BarItem(QStringLiteral("btEffacer"));
    // The two tips are created on the first call and reused. The footer has to be read now:
    // afterwards the button carries one of these two tips and its former one is no longer
    // attached.
    if (!FTipAnnulerDoc) {
        const QString pied = eff->ScreenTip() && !eff->ScreenTip()->Footer.isEmpty()
                                 ? eff->ScreenTip()->Footer
                                 : QStringLiteral("F1 : aide");
        FTipAnnulerDoc = FBarMan->ScreenTips().Add();
        FTipAnnulerDoc->Header = QStringLiteral("Annuler le nouveau document");
        FTipAnnulerDoc->Description = QStringLiteral(
            "Le document n'a jamais été enregistré : sa saisie est abandonnée et rien n'est conservé.");
        FTipAnnulerDoc->Footer = pied;
        FTipSupprimerDoc = FBarMan->ScreenTips().Add();
        FTipSupprimerDoc->Header = QStringLiteral("Supprimer le document");
        FTipSupprimerDoc->Description = QStringLiteral(
            "Le document n'est pas effacé de la base : il est marqué comme supprimé et passe dans la "
            "corbeille des documents, d'où il peut être restauré.");
        FTipSupprimerDoc->Footer = pied;
    }
    // The same button cancels a new document and marks a saved one as deleted, so its tip and hint
    // follow the case.
    TScreenTip *tip = nouveau ? FTipAnnulerDoc : FTipSupprimerDoc;
    eff->SetScreenTip(tip);
    eff->SetHint(tip->Header + QStringLiteral(" : ") + tip->Description);
    // Rows are picked by i, and their order differs from the numbers of EtatSauvegarde: here 2 is
    // read-only and 3 is saved, there 3 is read-only and 0 is saved. The two must not be
    // exchanged.
    static const TEtatDoc etats[] = {{"Nouveau", QColor(192, 96, 0), 389},
                                     {"Modifié", QColor(192, 96, 0), 390},
                                     {"Lecture seule", QColor(192, 57, 43), 395},
                                     {"Enregistré", QColor(30, 140, 60), 489}};
    QString description;
    int i = 3;
    // The order of the tests sets the priority: new, then modified, then read-only. A new document
    // with input therefore shows "Nouveau" and not "Modifié".
    if (nouveau) {
        i = 0;
        description = QStringLiteral("Nouveau document, pas encore enregistré.");
    } else if (ModifiedByUser()) {
        i = 1;
        // Modified and read-only at once is the state just after locking: the lock is set in the
        // header row but not saved yet.
        description = readonly() ? QStringLiteral("Le verrouillage du document n'est pas encore enregistré.")
                                 : QStringLiteral("Le document contient des modifications non enregistrées.");
    } else if (readonly()) {
        i = 2;
        description = QStringLiteral("Le document est en lecture seule : il ne peut pas être modifié.");
    } else {
        description = QStringLiteral("Toutes les modifications du document sont enregistrées.");
    }
    TBarItem *st = BarItem(QStringLiteral("stEtatDoc"));
    st->SetCaption(QString::fromUtf8(etats[i].texte));
    st->SetHint(QStringLiteral("État du document : ") + description);
    st->SetImageIndex(etats[i].image);
    st->SetVisible(ivAlways);
    // The label is drawn in bold, in the colour of the state, wherever the bars show it.
    for (QObject *o : st->QtAction()->associatedObjects())
        if (auto *w = qobject_cast<QAbstractButton *>(o)) {
            // The font starts from the bar owner's and not from the widget's own, so the label
            // keeps the window's font apart from the bold. The widget's font serves when there is
            // no owner.
            QFont police = FBarMan->OwnerWidget() ? FBarMan->OwnerWidget()->font() : w->font();
            police.setBold(true);
            w->setFont(police);
            QPalette pal = w->palette();
            // Both roles are set so that the colour holds whether the style draws the label as
            // button text or as window text.
            pal.setColor(QPalette::ButtonText, etats[i].couleur);
            pal.setColor(QPalette::WindowText, etats[i].couleur);
            w->setPalette(pal);
        }
}
