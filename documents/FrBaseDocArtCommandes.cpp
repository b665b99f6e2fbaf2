// The article document editor beyond its lines: the tabs above the lines and what decides them
// (rights, category, kind), the reservation dates, the order-link choice, what the editor adds to
// the recovery copy, the spreadsheet import, the refresh button, the articles handed in the
// parameters and the barcode reader.

#include "documents/FrBaseDocArt.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7ScanCodeBarres.h"
#include "kit/KvSearchCodeBarre.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QPushButton>
#include <any>
#include <cmath>

namespace {

// The ribbon buttons of the lines beyond their commands (FrBaseDocArtMenus.cpp).
const char *const BoutonsLignes[][2] = {
    {"vtInvCalculer", "Calculer"},
};

// The line buttons a read-only document, or a kind without articles, never shows.
const char *const BoutonsArticles[] = {"btEditArticle",      "btAddArticle",     "btAddComposArt",
                                       "btHistoPrix",        "btTaxesAux",       "btConvQutCarton",
                                       "btInvsigneQut",      "btRemplirColCump", "btremplircolpuachat",
                                       "btremplircolvaleur", "btremplirtva",     "btDelart"};

// Header editors grouped on the tabs after the first: tab, caption, items.
struct TOngletEntete {
    // The items are names of layout entries that exist before the tabs are built:
    // ConstruireOnglets moves them and creates none, and a name it cannot find is skipped. The
    // title holds UTF-8 text, so it must be converted with fromUtf8 before it becomes a caption.
    const char *nom, *titre;
    std::initializer_list<const char *> items;
};

// Days between two moments, rounded to the nearest whole day.
double JoursArrondis(TDateTime AFin, TDateTime ADebut) {
    // A TDateTime counts in days, so the fraction of the difference comes from the times of day.
    // From the 1st at 09:36 to the 11th at 00:00 the difference is 9.6, which gives 10. An end
    // that lies before the start gives a negative count.
    return std::round(AFin - ADebut);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tabs and components

void TFrBaseDocArt::ConstruireOnglets() {
    // The document's own choices sit on the first tab; the other tabs carry information about
    // the document rather than its lines.
    Fgrptab = grpheader()->AddGroup(QStringLiteral("grptab"));
    Fgrptab->SetDirection(ldTabbed);
    Fgrptab->SetShowBorder(false);
    // The tabs take the window's width: the charges grid shows its columns side by side rather
    // than within the width of the document's own choices.
    Fgrptab->SetAlignHorz(ahClient);
    // The header groups are moved whole, with whatever they contain, and stand side by side
    // because of the horizontal direction. A group that the layout does not have is passed over.
    TLayoutGroup *doc = Fgrptab->AddGroup(QStringLiteral("TabGrpDoc"), QStringLiteral("Document"));
    doc->SetDirection(ldHorizontal);
    for (const char *g : {"grpEnteteDoc", "grpEnteteTiers", "grpEntetePrix"})
        if (TLayoutGroup *groupe = dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(QLatin1String(g))))
            grpheader()->MoveTo(groupe, doc);
    const TOngletEntete onglets[] = {
        {"TabGrpRef",
         "Références",
         {"itmref1", "itmRef2", "itmRef3", "itmRef4", "itmRef5", "itmBondecommande", "itmnumbcom",
          "itmnumfour"}},
        {"TabGrpGeneric", "Client divers", {"itmnomgen", "itmAdrgen", "itmtelgen"}},
        {"TabGrpInfoLivraison",
         "Infos livraisons",
         {"itmmodelivraison", "itmdelailivriason", "itmnumtransit", "itmoffrevalidite"}},
        {"TabGrpdes", "Désignations", {"itmDesignation"}},
    };
    for (const TOngletEntete &o : onglets) {
        TLayoutGroup *g = Fgrptab->AddGroup(QLatin1String(o.nom), QString::fromUtf8(o.titre));
        // The move is asked of the item's current parent, wherever the layout had put it, so this
        // loop does not depend on how the header was grouped before.
        for (const char *nom : o.items)
            if (TLayoutItem *it = LayoutItem(QLatin1String(nom)))
                it->Parent()->MoveTo(it, g);
    }
    TLayoutGroup *charges = Fgrptab->AddGroup(QStringLiteral("TabGrpCharges"), QStringLiteral("Charges"));
    // The tabs created from here on start hidden. AppliquerDroits decides on them from the
    // category, the kind and the lines module, except the order tab, which ChargerCatBCommande
    // shows or hides.
    charges->SetVisible(false);
    ConstruireCharges(charges);

    TLayoutGroup *reservation =
        Fgrptab->AddGroup(QStringLiteral("TabGrpReservation"), QStringLiteral("Réservation"));
    reservation->SetVisible(false);
    reservation->SetDirection(ldHorizontal);
    auto *dateReservation = new TKvDateEdit(this);
    dateReservation->setObjectName(QStringLiteral("DateReservation"));
    // The reservation starts on the document's own date. It is shown read-only here because it is
    // the base from which CalculerReservation counts the delay.
    dateReservation->SetDataBinding(dsFacture(), QStringLiteral("DATEFACT"));
    dateReservation->SetReadOnly(true);
    reservation->AddItem(QStringLiteral("itmDateReservation"), dateReservation,
                         QStringLiteral("Date réservation"));
    FNbJoursReservation = new TKvSpinEdit(this);
    FNbJoursReservation->setObjectName(QStringLiteral("NbJoursReservation"));
    FNbJoursReservation->setDecimals(0);
    // The range covers about a hundred years each way. Negative values are accepted, so an expiry
    // date earlier than the document date can still be shown as a delay.
    FNbJoursReservation->setRange(-36500, 36500);
    FNbJoursReservation->OnEditValueChanged = [this](QObject *) {
        NbJoursReservationPropertiesEditValueChanged();
    };
    reservation->AddItem(QStringLiteral("itmNbJoursReservation"), FNbJoursReservation,
                         QStringLiteral("Delai (Nb jours)"));
    FDateExpiration = new TKvDateEdit(this);
    FDateExpiration->setObjectName(QStringLiteral("DateExpiration"));
    // This editor and the delay above are two views of DATED3: typing a date recomputes the delay,
    // and typing a delay rewrites the date. Each handler holds the change guard while it works, so
    // that one does not set off the other.
    FDateExpiration->SetDataBinding(dsFacture(), QStringLiteral("DATED3"));
    FDateExpiration->OnEditValueChanged = [this](QObject *) { DateExpirationPropertiesEditValueChanged(); };
    reservation->AddItem(QStringLiteral("itmDateExpiration"), FDateExpiration,
                         QStringLiteral("Date éxpiration"));
    FNbJoursExpiration = new TKvSpinEdit(this);
    FNbJoursExpiration->setObjectName(QStringLiteral("NbJoursExpiration"));
    FNbJoursExpiration->setDecimals(0);
    FNbJoursExpiration->setRange(-36500, 36500);
    // The remaining days are a result, not an entry: CalculerReservation derives them from the
    // server's date, and no field is bound to them.
    FNbJoursExpiration->SetReadOnly(true);
    reservation->AddItem(QStringLiteral("itmNbJoursExpiration"), FNbJoursExpiration,
                         QStringLiteral("Nb jours restants"));
    FbtTransformer = new QPushButton(QStringLiteral("Transformer"), this);
    FbtTransformer->setObjectName(QStringLiteral("btTransformer"));
    FbtTransformer->setEnabled(false);
    connect(FbtTransformer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btTransformerClick(); }); });
    reservation->AddItem(QStringLiteral("itmbtTransformer"), FbtTransformer)->SetShowCaption(false);

    TLayoutGroup *commande =
        Fgrptab->AddGroup(QStringLiteral("TabGrpSuiviCommand"), QStringLiteral("Bon commande"));
    commande->SetVisible(false);
    // The list stays empty until ChargerCatBCommande fills it; its items carry the category's
    // identifier as a TGUIDItem, which the change handler reads back.
    FCatBCommande = new TKvComboBox(this);
    FCatBCommande->setObjectName(QStringLiteral("CatBCommande"));
    FCatBCommande->setToolTip(QStringLiteral("Catégorie de liaison bon de commande"));
    FCatBCommande->OnEditValueChanged = [this](QObject *) { CatBCommandePropertiesEditValueChanged(); };
    commande->AddItem(QStringLiteral("itmCatBCommande"), FCatBCommande, QStringLiteral("Catégorie BC"));
    TLayoutGroup *transporteur =
        Fgrptab->AddGroup(QStringLiteral("TabGrpTransporteur"), QStringLiteral("Transporteur"));
    transporteur->SetVisible(false);
    TLayoutGroup *vehicule = Fgrptab->AddGroup(QStringLiteral("TabGrpVehicule"), QStringLiteral("Vehicule"));
    vehicule->SetVisible(false);
    // Both groups are handed over empty. If nothing is added to one of them, its item count stays
    // at zero and AppliquerDroits keeps that tab hidden.
    ConstruireTransportVehicule(transporteur, vehicule);

    // AppliquerDroits finds this button by name and uses it without a null test, so it has to
    // exist before the rights are first applied.
    for (const auto &b : BoutonsLignes) {
        auto *bouton = new TBarButton(BarMan(), QLatin1String(b[0]));
        bouton->SetCaption(QString::fromUtf8(b[1]));
    }
    ConstruireCommandes();
    // The refresh item is not created in this method or in ConstruireCommandes: it must already be
    // on the bar manager when this line runs.
    BarItem(QStringLiteral("bActualiser"))->OnClick = [this](QObject *) { bActualiserClick(); };

    Fscbares = new Tkv7ScanCodeBarres(this);
    Fscbares->setObjectName(QStringLiteral("scbares"));
    Fscbares->OnGetCodeBarresEvent = [this](int AIndex, const QString &ACode) {
        // The reader calls this outside any button action, so there is no caller to report an
        // error to. Exceptions are handed to ErrorSink here instead of escaping into the event
        // code.
        try {
            scbaresGetCodeBarresEvent(AIndex, ACode);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    // The reader is switched on last, once its handler is in place, so that no code is read with
    // nobody to receive it.
    Fscbares->SetActive(true);
}

// Gives null when the name is unknown or belongs to an element that is not a group. The callers
// use the result without testing it, so the names they pass must match those given to AddGroup in
// ConstruireOnglets.
TLayoutGroup *TFrBaseDocArt::Onglet(const QString &AName) const {
    return dynamic_cast<TLayoutGroup *>(LayoutBase()->FindElement(AName));
}

// ---------------------------------------------------------------------------------------------
// Rights

bool TFrBaseDocArt::AppliquerDroits() {
    BarMan()->BeginUpdate();
    LayoutBase()->BeginUpdate();
    try {
        // The base class decides first. The steps below read the visibility it left on the buttons
        // and narrow it, so running them before this call would let the base undo them.
        FDroitsAppliques = TFrBaseDoc::AppliquerDroits();
        const bool ro = readonly();
        const TCategorieFacture *cat = CatInfo();
        const int kind = InfoParams()->TypeX().value_or(0);
        // These buttons can be hidden here but not brought back: one that is not visible at this
        // point stays so. One that is visible remains only if the document can be edited and
        // EstBoutonVisible agrees.
        for (const char *n : {"vtInvCalculer", "btCompacter", "btAddLot"}) {
            TBarItem *b = BarItem(QLatin1String(n));
            b->SetVisible(!ro && b->Visible() == ivAlways && EstBoutonVisible(b) ? ivAlways : ivNever);
        }
        // A tab that no panel filled stays hidden whatever the document.
        auto onglet = [this](const char *nom, bool montrer) {
            TLayoutGroup *g = Onglet(QLatin1String(nom));
            g->SetVisible(montrer && g->Count() > 0);
            return g->Visible();
        };
        // The helper returns the visibility finally obtained, not the one requested. A true result
        // therefore implies that cat is not null, which is why the caption below uses cat without
        // testing it again.
        const bool reservation = onglet("TabGrpReservation", cat && cat->IsDocReservation());
        // Both conditions are needed: the kind must be in the list and the category must provide
        // for a carrier. Without a category the tab is hidden, whatever the kind.
        onglet("TabGrpTransporteur",
               KindIn(kind, {1, 2, 3, 4, 5, 6, 26, 29, 30}) && cat && cat->HasTransporteur());
        onglet("TabGrpCharges", FmodListfact->SupportCharges());
        onglet("TabGrpVehicule", FmodListfact->SupportVehicule());
        AppliquerDroitsTransportVehicule(ro);
        if (reservation) {
            const QString texte =
                QStringLiteral("Transformer le bon de réservation en %1").arg(cat->CatReservation());
            FbtTransformer->setText(texte);
            FbtTransformer->setToolTip(texte);
        }
        if (FDroitsAppliques) {
            // The kinds listed here have articles. A document without a kind counts as 0 and is
            // treated like one without articles, so the line buttons disappear even if it can be
            // edited. For kind 5 in an editable document nothing is hidden by this block.
            const bool articles =
                KindIn(kind, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 26, 27, 28, 29, 30, 31, 32, 33});
            if (ro || !articles)
                for (const char *n : BoutonsArticles)
                    BarItem(QLatin1String(n))->SetVisible(ivNever);
            // For kinds 1 and 4 the address gives way to the representative's choice: it is hidden
            // when that choice is visible. In the other cases its visibility is left as it was.
            if (TLayoutItem *adresse = LayoutItem(QStringLiteral("itmAdresse")))
                if (KindIn(kind, {1, 4}) && LayoutItem(QStringLiteral("itmChoixRepresentant"))->Visible())
                    adresse->SetVisible(false);
        }
    } catch (...) {
        // Both updates must be closed on failure too, in the reverse order of their opening;
        // otherwise the bar and the layout would stay suspended after the exception. The exception
        // then goes on to the caller.
        LayoutBase()->EndUpdate();
        BarMan()->EndUpdate();
        throw;
    }
    LayoutBase()->EndUpdate();
    BarMan()->EndUpdate();
    return FDroitsAppliques;
}

// ---------------------------------------------------------------------------------------------
// Reservation

void TFrBaseDocArt::CalculerReservation(std::optional<double> AJours) {
    // With a number of days, the expiry is first written as document date plus days; without one,
    // DATED3 is taken as it stands. Both counts are then derived from DATED3. For a document of 1
    // March and 15 days, the expiry is 16 March; if the server's date is 10 March, 6 days remain.
    TKvPgDataSet *f = ModFact()->Facture();
    const TDateTime datefact = f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    if (AJours)
        EcrireEntete([&](TKvPgDataSet *h) {
            h->FieldByName(QStringLiteral("DATED3"))->SetAsDateTime(datefact + *AJours);
        });
    TField *d3 = f->FieldByName(QStringLiteral("DATED3"));
    // Without an expiry date there is nothing to count, and the two editors are left as they are.
    if (d3->IsNull())
        return;
    // SetEditValue below changes the delay editor, whose handler writes DATED3. The guard makes
    // that handler return at once, so a mere display does not write to the header.
    const TDataChgGuard garde(CompteurDataChg());
    const TDateTime expiration = d3->AsDateTime();
    FNbJoursReservation->SetEditValue(JoursArrondis(expiration, datefact));
    // The server's date is used rather than the workstation's clock, so the count does not vary
    // with the machine. It becomes negative once the expiry has passed.
    FNbJoursExpiration->SetEditValue(JoursArrondis(expiration, ModFact()->GetServeurDate()));
}

void TFrBaseDocArt::NbJoursReservationPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    // CalculerReservation takes its own guard only after it has written DATED3. This one covers
    // the write itself, during which the bound expiry editor changes and would start its own
    // handler.
    const TDataChgGuard garde(CompteurDataChg());
    CalculerReservation(FNbJoursReservation->EditValue().toDouble());
}

void TFrBaseDocArt::DateExpirationPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const TDataChgGuard garde(CompteurDataChg());
    // The typed date goes into the header first: the counts are read from there.
    const TDateTime expiration = FDateExpiration->Date();
    // DATED3 is written only when the value differs, so confirming the same date leaves the header
    // alone. An emptied editor clears the field. The null test comes before the comparison because
    // an empty field has no date to compare.
    EcrireEntete([&](TKvPgDataSet *h) {
        TField *d3 = h->FieldByName(QStringLiteral("DATED3"));
        if (FDateExpiration->IsNull())
            d3->Clear();
        else if (d3->IsNull() || d3->AsDateTime() != expiration)
            d3->SetAsDateTime(expiration);
    });
    // No delay is passed: the date has just been chosen by the user, and a delay here would write
    // over it.
    CalculerReservation(std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Order link

bool TFrBaseDocArt::SupportBonCommande() {
    // This question has an effect: while no order category is set, it runs the search, which fills
    // the list, shows or hides the tab and stores the category found. Once one is set, it answers
    // without a query.
    TDocInfoParams *p = InfoParams();
    if (p->CatBCommand().IsEmpty()) {
        if (p->Codefacts().isEmpty()) {
            ChargerCatBCommande(TGUID());
        } else {
            // The source documents are tried in order and the search stops at the first that leads
            // to an order category. Each attempt clears the list, so after three sources of which
            // the second succeeds, the list holds the second's categories and the third is not
            // queried.
            for (const TInfoDocTransfert &d : p->Codefacts()) {
                ChargerCatBCommande(d.Code);
                if (!p->CatBCommand().IsEmpty())
                    break;
            }
        }
    }
    return !p->CatBCommand().IsEmpty();
}

// Fills the list of order categories and selects one. The query depends on the document: a new one
// made from another, kinds 29 and 30, or a saved one. An empty ACodeCopie means that there is no
// source document.
void TFrBaseDocArt::ChargerCatBCommande(const TGUID &ACodeCopie) {
    TDocInfoParams *p = InfoParams();
    TLayoutGroup *onglet = Onglet(QStringLiteral("TabGrpSuiviCommand"));
    // Clearing the list and selecting an item both change the editor. The guard keeps
    // CatBCommandePropertiesEditValueChanged from taking this for a user's choice and refreshing
    // the document.
    const TDataChgGuard garde(CompteurDataChg());
    FCatBCommande->ClearItems();
    const int kind = p->TypeX().value_or(0);
    std::unique_ptr<TKvPgSql> q;
    if (p->IsNewDoc() && !ACodeCopie.IsEmpty()) {
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select CLF.id, CLF.CATEGORIE, DLF.GRPOS from CATLIENFACTURE CLF join DOCLIENFACTURE "
                "DLF on DLF.codecat_id = CLF.id\r\njoin FACTURE COPIE on COPIE.codecat_id = "
                "DLF.catfact_id and COPIE.id = :FACTCOPIE where CLF.TYPEX in (3,14) and "
                "CLF.catfact_id = :CATFACT"),
            true);
        q->ParamByName(QStringLiteral("CATFACT"))->SetAsGuid(p->CodeCat());
        q->ParamByName(QStringLiteral("FACTCOPIE"))->SetAsGuid(ACodeCopie);
    } else if (KindIn(kind, {29, 30})) {
        // For these two kinds the document's category is enough to find the links, whether the
        // document is new or saved. A new one made from another has already been handled by the
        // branch above.
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select CLF.id, CLF.CATEGORIE, DLF.GRPOS from CATLIENFACTURE CLF join DOCLIENFACTURE "
                "DLF on DLF.codecat_id = CLF.id and DLF.catfact_id = :CATFACT\r\nwhere CLF.TYPEX in "
                "(3,14)"),
            true);
        q->ParamByName(QStringLiteral("CATFACT"))->SetAsGuid(p->CodeCat());
    } else if (p->IsNewDoc()) {
        // A new document of another kind without a source has nothing to start from, so the tab
        // goes and any earlier choice is emptied.
        onglet->SetVisible(false);
        p->SetCatBCommand(TGUID());
        return;
    } else {
        // A saved document offers a category only if it has at least one link in LIENFACT that is
        // not marked as deleted.
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select CLF.id, CLF.CATEGORIE, CLF.GRPOS from CATLIENFACTURE CLF join FACTURE F on "
                "F.codecat_id = CLF.catfact_id and F.id = :CODEFACT\r\njoin LIENFACT LF on "
                "LF.codefactcolle_id = F.id and LF.datesuppression is null where CLF.TYPEX in (3, "
                "14)\r\n"),
            true);
        q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(p->Id());
    }
    q->Execute();
    // The position in ids is the position in the list. With A, B, C returned and B already chosen,
    // note becomes 1 and B is selected again; if the chosen one is not among them, note stays -1
    // and the first item is taken.
    int note = -1;
    QList<TGUID> ids;
    for (; !q->Eof(); q->Next()) {
        // The columns are read by position, so the three queries must all keep the identifier
        // first and the category's name second.
        const TGUID id = q->AsUuid(0);
        if (id == p->CatBCommand() && !id.IsEmpty())
            note = int(ids.size());
        FCatBCommande->AddItem(q->AsString(1), TGUIDItem(id));
        ids << id;
    }
    if (ids.isEmpty()) {
        onglet->SetVisible(false);
        p->SetCatBCommand(TGUID());
        return;
    }
    FCatBCommande->setEnabled(ids.size() > 1);
    onglet->SetVisible(true);
    const int choisi = note >= 0 ? note : 0;
    FCatBCommande->SetItemIndex(choisi);
    // The handler is muted by the guard, so the choice has to be stored in the parameters here.
    p->SetCatBCommand(ids.at(choisi));
}

void TFrBaseDocArt::CatBCommandePropertiesEditValueChanged() {
    if (flgDataChg() || FCatBCommande->ItemIndex() < 0)
        return;
    const std::any &objet = FCatBCommande->ItemObject(FCatBCommande->ItemIndex());
    // The pointer form of any_cast gives null instead of throwing when the item holds another
    // type. The identifier is then empty, and the order link is emptied with it.
    const auto *item = std::any_cast<TGUIDItem>(&objet);
    const TGUID id = item ? item->Id : TGUID();
    InfoParams()->SetCatBCommand(id);
    if (!id.IsEmpty())
        Onglet(QStringLiteral("TabGrpSuiviCommand"))->SetVisible(true);
    ActualiseDoc(MCV_SUIVCOMMANDE, GuidToText(id));
}

// ---------------------------------------------------------------------------------------------
// Input memory of the recovery copy

void TFrBaseDocArt::EcrireSaisie(TJsonValue &ASections) {
    TFrBaseDoc::EcrireSaisie(ASections);
    ASections["charges"] = GrilleVersJson(Fviewcharges);
    // Deleted charges are no longer in the grid, so they are written apart, as text. When there
    // are none the section is an empty array.
    TJsonValue supprimees = TJsonValue::array();
    for (const TGUID &id : FDeletedCharges)
        supprimees.push_back(Json::ToStd(GuidToText(id)));
    ASections["chargesSupprimees"] = supprimees;
    ASections["transporteur"] = Json::ToStd(GuidToText(InfoParams()->Transporteur()));
}

void TFrBaseDocArt::LireSaisie(const TJsonValue &ASections) {
    TFrBaseDoc::LireSaisie(ASections);
    JsonVersGrille(Fviewcharges, TableauRecuperation(ASections, QStringLiteral("charges")));
    QList<TGUID> supprimees;
    for (const TJsonValue &id : TableauRecuperation(ASections, QStringLiteral("chargesSupprimees")))
        supprimees << RecoveryStrToGuid(Json::AsString(id));
    // The list read replaces the one in memory rather than adding to it.
    FDeletedCharges = supprimees;
    // The filter runs once both the grid and the list of deleted charges have been restored, since
    // before that one of them would still hold its former content.
    FiltrerChargesRecuperees();
    InfoParams()->SetTransporteur(
        RecoveryStrToGuid(Json::AsString(SectionRecuperation(ASections, QStringLiteral("transporteur")))));
}

// ---------------------------------------------------------------------------------------------
// Refresh, spreadsheet import, articles handed in and barcodes

void TFrBaseDocArt::bActualiserClick() {
    FmodListfact->calculStocksVert();
}

// This must be matched by ImporterCsvImporterJobEnd, which enables the controls again. In between,
// the grid does not follow each imported line.
void TFrBaseDocArt::ImporterCsvImporterJobBegin() {
    FmodListfact->listfacture()->DisableControls();
}

// The result passed by the importer is not used: controls, stock, delivery and amounts are brought
// up to date however the job ended. The controls come first, so the recomputing runs on a
// connected dataset.
void TFrBaseDocArt::ImporterCsvImporterJobEnd(int) {
    FmodListfact->listfacture()->EnableControls();
    FmodListfact->calculStocksVert();
    FmodListfact->calculComLivraisonVert();
    ActualiseMontantsLater();
}

// The importer's setup is given as text in the Delphi form syntax, where #233 stands for é. The
// Upd_Locate columns search ARTICLE or MARQUE and name the line column that receives the key: six
// lead to CODEART_ID and the brand to CODEMARK_ID. The four Upd_Insert columns name a column of
// the line itself.
QByteArray TFrBaseDocArt::ImporterCsvScript() const {
    // Lines typed by article code, barcode or reference and by brand: the article and the brand
    // found fill the line's columns.
    return QByteArrayLiteral("object ImporterCsv: Tkv7ImporterCsv\r\n"
                             "  Database = Datafact.IbFacturation\r\n"
                             "  Titre = 'Lignes de document'\r\n"
                             "  Fields = <\r\n"
                             "    item\r\n"
                             "      FieldName = 'CODEARTICLE'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Code article'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'CODEABARRE'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Code barre'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'CODEABARRE2'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Code barre 2'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'CODEABARRE3'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Code barre 3'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'CODEABARRE4'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Code barre 4'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'REFERENCE'\r\n"
                             "      Table = 'ARTICLE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'R'#233'f'#233'rence'\r\n"
                             "      Reference = 'CODEART_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'NOM'\r\n"
                             "      Table = 'MARQUE'\r\n"
                             "      UpdKInd = [Upd_Locate]\r\n"
                             "      Title = 'Marque'\r\n"
                             "      Reference = 'CODEMARK_ID'\r\n"
                             "      RefTable = 'LISTFACTURE'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'QUANTITE'\r\n"
                             "      Table = 'LISTFACTURE'\r\n"
                             "      UpdKInd = [Upd_Insert]\r\n"
                             "      Title = 'Quantit'#233\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'PRIXUHT'\r\n"
                             "      Table = 'LISTFACTURE'\r\n"
                             "      UpdKInd = [Upd_Insert]\r\n"
                             "      Title = 'Prix unitaire HT'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'REMISE'\r\n"
                             "      Table = 'LISTFACTURE'\r\n"
                             "      UpdKInd = [Upd_Insert]\r\n"
                             "      Title = 'Remise'\r\n"
                             "    end\r\n"
                             "    item\r\n"
                             "      FieldName = 'MONTANTHT'\r\n"
                             "      Table = 'LISTFACTURE'\r\n"
                             "      UpdKInd = [Upd_Insert]\r\n"
                             "      Title = 'Montant HT'\r\n"
                             "    end>\r\n"
                             "end\r\n");
}

void TFrBaseDocArt::AjouterArticlesInfoArts() {
    const QList<TInfoArticle> &articles = InfoParams()->CodeArts();
    // Leaving here matters: going on would append a blank line to a document that was opened
    // without articles.
    if (articles.isEmpty())
        return;
    Fview->TableArtChange = true;
    TKvPgDataSet *ds = FmodListfact->listfacture();
    // A line that is already being inserted is reused; a second Append would leave that one
    // behind.
    if (ds->State() != dsInsert)
        ds->Append();
    Fview->AddArticlesFromInfoArts(articles);
}

// Returns true only when the view has dealt with the code. An unknown code gives false even if the
// user goes on to assign it, because no line was added; it has to be scanned again.
bool TFrBaseDocArt::scbaresGetCodeBarresEvent(int AIndex, const QString &ABarreCode) {
    if (readonly())
        return false;
    if (Fview->ScanCodeBarreEvent(AIndex, ABarreCode)) {
        ActualiseMontantsLater();
        return true;
    }
    const QString question =
        QStringLiteral("Le Code-Barre: ") + ABarreCode +
        QStringLiteral("\n n'est attribué à aucun article\nVoulez vous l'affecter à un article?");
    if (Prompts::Confirm(question, pbYesNo) == TPromptResult::Yes)
        OuvrirFenetreDocument(
            QStringLiteral("TfoKvAffecterCodeBarres"), QStringLiteral("Affecter code-barres"),
            [&](TCustomInfoParams &p) { p.SetChamp(QStringLiteral("codebarres"), ABarreCode); },
            [](TCustomInfoParams &) {});
    return false;
}
