// The article document editor's "Réservation", "Transporteur" and "Vehicule" tabs: a reservation
// turned into the delivery document of its category (written only by the save), the carrier of
// the goods,
// chosen in the third-party list and linked to the document at its save, and the client vehicle
// of a repair document, whose last visit, next visit and mileage the save writes back to the
// vehicle when the user changed them.

#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "documents/OngletsTransportVehicule.h"

#include "data/KvCoreTypes.h"
#include "data/KvDomainTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/NumerotationDocument.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QPushButton>

namespace {

// The vehicles of the document's third party that may be chosen.
const char *const SqlVehicules =
    "SELECT V.id, V.MARQUE, V.MATRICULE, V.MODEL, V.OBSERVATION FROM VEHICULES V\r\n"
    "WHERE V.codecli_id = :codecli AND V.datesuppression IS NULL\r\n"
    "ORDER BY V.MARQUE, V.MATRICULE";

// Days between the vehicle's entry and its next visit.
constexpr double JoursProchaineVisite = 90;

// The button comes back without a parent, so the caller has to place it in a layout group.
// Auto-default is switched off because Enter in a dialog would otherwise press it.
QPushButton *Bouton(const char *ANom, const char *ATexte, const char *ABulle) {
    auto *b = new QPushButton(QString::fromUtf8(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(QString::fromUtf8(ABulle));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Controls

void TFrBaseDocArt::ConstruireTransportVehicule(TLayoutGroup *ATransporteur, TLayoutGroup *AVehicule) {
    // Creates the structure that holds the controls of both tabs. The other methods dereference
    // FOngletsTV without testing it, so this must run before any of them.
    FOngletsTV = std::make_unique<TOngletsTransportVehicule>();
    TOngletsTransportVehicule &o = *FOngletsTV;
    auto item = [](TLayoutGroup *AGroupe, const char *ANom, QWidget *AControle, const char *ALegende) {
        TLayoutItem *i = AGroupe->AddItem(QLatin1String(ANom), AControle, QString::fromUtf8(ALegende));
        i->SetAlignHorz(ahClient);
        return i;
    };
    // Read-only and bound to no dataset: AfficherTransporteur fills these fields from the client
    // table, and the document stores no more than the link to the carrier.
    auto texte = [](const char *ANom, const char *ABulle) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        e->setToolTip(QString::fromUtf8(ABulle));
        e->SetReadOnly(true);
        return e;
    };

    // Carrier: what the third-party record says of it, read only here.
    TLayoutGroup *t1 = ATransporteur->AddLigne(QStringLiteral("grpTransporteur1"));
    o.tr_transporteur = texte("tr_transporteur", "Nom du transporteur");
    item(t1, "itmtr_transporteur", o.tr_transporteur, "Nom");
    o.tr_identite = texte("tr_identite", "Permis de conduire ou pièce di'dentité du chauffeur");
    item(t1, "itmtr_identite", o.tr_identite, "Identité");
    TLayoutGroup *t2 = ATransporteur->AddLigne(QStringLiteral("grpTransporteur2"));
    o.tr_vehicule = texte("tr_vehicule", "type ou marque du véhicule");
    item(t2, "itmtr_vehicule", o.tr_vehicule, "Véhicule");
    // A numeric editor rather than a text one, so an unknown PTAC can be shown as an empty value
    // instead of 0.
    o.tr_ptac = new TKvCalcEdit;
    o.tr_ptac->setObjectName(QStringLiteral("tr_ptac"));
    o.tr_ptac->setToolTip(QStringLiteral("Poids total autorisé en charge"));
    o.tr_ptac->SetDisplayFormat(QStringLiteral("#,0.###"));
    o.tr_ptac->SetReadOnly(true);
    item(t2, "itmtr_ptac", o.tr_ptac, "PTAC");
    TLayoutGroup *t3 = ATransporteur->AddLigne(QStringLiteral("grpTransporteur3"));
    o.btTransporteur = Bouton("btTransporteur", "Transporteur", "Ajouter ou modifier  le transporteur");
    t3->AddItem(QStringLiteral("itmbtTransporteur"), o.btTransporteur)->SetShowCaption(false);
    o.btSupTransporteur = Bouton("btSupTransporteur", "Supprimer", "Supprimer le transporteur");
    t3->AddItem(QStringLiteral("itmbtSupTransporteur"), o.btSupTransporteur)->SetShowCaption(false);
    connect(o.btTransporteur, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btTransporteurClick(); }); });
    connect(o.btSupTransporteur, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btSupTransporteurClick(); }); });

    // Vehicle: the chooser over the third party's vehicles and the visit written on the header.
    TLayoutGroup *v1 = AVehicule->AddLigne(QStringLiteral("grpVehicule1"));
    o.kvchoixvehic = new Tkv7ComboGrid;
    o.kvchoixvehic->setObjectName(QStringLiteral("kvchoixvehic"));
    o.kvchoixvehic->setToolTip(QStringLiteral("Choix véhicule"));
    {
        Tkv7CustomComboGridProperties &p = o.kvchoixvehic->Properties();
        // The id is the key that AfficherVehicule sets and the selection handler reads back;
        // MARQUE is what the closed editor shows.
        p.KeyField = QStringLiteral("id");
        p.EditField = QStringLiteral("MARQUE");
        p.StoringName = QStringLiteral("kvchoixvehicMARQUE");
        p.SetButtonClear(true);
        p.SQL = QStringList{QString::fromLatin1(SqlVehicules)};
        // MODEL and OBSERVATION are fetched by the query and declared as columns, but start
        // hidden.
        for (const auto &[nom, titre, visible] :
             {std::tuple{"MARQUE", "Marque", true}, std::tuple{"MATRICULE", "Matricule", true},
              std::tuple{"MODEL", "Modèle", false}, std::tuple{"OBSERVATION", "Observation", false}}) {
            TGridColItem &c = p.GridCols.Add();
            c.Name = QLatin1String(nom);
            c.Title = QString::fromUtf8(titre);
            c.Visible = visible;
        }
        // The third party is read when the query asks for its parameter, not when the tab is
        // built, so a client chosen later is taken into account.
        p.ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("codecli"))->SetAsGuid(InfoParams()->CodeCli());
        };
        // The list follows the document's third party.
        p.ProcCheckParamsChanged = [this, client = std::make_shared<TGUID>()] {
            // The last third party seen lives in a shared_ptr, which lets this non-mutable lambda
            // update it from one call to the next. For calls made with client A, A, then B, the
            // answers are true, false, true.
            const bool change = *client != InfoParams()->CodeCli();
            *client = InfoParams()->CodeCli();
            return change;
        };
        p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
            // Reduced to a boolean before the action is queued or run, so the inner lambda keeps
            // no reference to the grid's record list.
            const bool efface = r.empty();
            TraiterAction([this, efface] { kvchoixvehicPropertiesSelectRecord(efface); });
        };
    }
    item(v1, "itmkvchoixvehic", o.kvchoixvehic, "Véhicule");
    o.btfichevehic = Bouton("btfichevehic", "Fiche véhicule", "Editer la fiche véhicule");
    v1->AddItem(QStringLiteral("itmbtfichevehic"), o.btfichevehic)->SetShowCaption(false);
    connect(o.btfichevehic, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btfichevehicClick(); }); });

    TLayoutGroup *v2 = AVehicule->AddLigne(QStringLiteral("grpVehicule2"));
    // Marks the vehicle for writing back at the save. Values set while a TDataChgGuard is held are
    // the program's own, such as those of AfficherVehicule, and must not count, or opening a
    // document would be enough to overwrite the vehicle.
    auto marquer = [this](QObject *) {
        if (!flgDataChg())
            FOngletsTV->VehiculeModifie = true;
    };
    o.VehiDateEntree = new TKvDateEdit;
    o.VehiDateEntree->setObjectName(QStringLiteral("VehiDateEntree"));
    o.VehiDateEntree->SetDataBinding(dsFacture(), QStringLiteral("VEHICDATENTREE"));
    o.VehiDateEntree->OnEditValueChanged = marquer;
    item(v2, "itmVehiDateEntree", o.VehiDateEntree, "Entrée");
    // No marquer here: SauverVehicule does not copy the exit date to the vehicle, so changing it
    // gives no reason to rewrite that row.
    o.VehDateSortie = new TKvDateEdit;
    o.VehDateSortie->setObjectName(QStringLiteral("VehDateSortie"));
    o.VehDateSortie->SetDataBinding(dsFacture(), QStringLiteral("VEHICDATESORTIE"));
    item(v2, "itmVehDateSortie", o.VehDateSortie, "Sortie");
    o.VehiKilometrage = new TKvCalcEdit;
    o.VehiKilometrage->setObjectName(QStringLiteral("VehiKilometrage"));
    o.VehiKilometrage->SetDisplayFormat(QStringLiteral("#,0"));
    o.VehiKilometrage->SetDataBinding(dsFacture(), QStringLiteral("VEHICKILOMETRE"));
    o.VehiKilometrage->OnEditValueChanged = marquer;
    item(v2, "itmVehiKilometrage", o.VehiKilometrage, "Kilometrage");
    // Not bound to the header: the value belongs to VEHICULES.NEXTKILOMETRE, loaded by
    // GetInfoVehicule and written by SauverVehicule.
    o.VehiProchainKilo = new TKvCalcEdit;
    o.VehiProchainKilo->setObjectName(QStringLiteral("VehiProchainKilo"));
    o.VehiProchainKilo->setToolTip(QStringLiteral("Kilométrage de la prochaine visite"));
    o.VehiProchainKilo->SetDisplayFormat(QStringLiteral("#,0"));
    o.VehiProchainKilo->OnEditValueChanged = [this, marquer](QObject *s) {
        marquer(s);
        // With no data binding, the edit does not pass through the header dataset, so the document
        // has to be flagged as modified here for the save to pick the value up.
        if (!flgDataChg())
            SetModifiedByUser(true);
    };
    item(v2, "itmVehiProchainKilo", o.VehiProchainKilo, "Prochain");
    TLayoutGroup *v3 = AVehicule->AddLigne(QStringLiteral("grpVehicule3"));
    o.VehiEtat = new TKvMemo;
    o.VehiEtat->setObjectName(QStringLiteral("VehiEtat"));
    o.VehiEtat->setToolTip(QStringLiteral("Etat du vehicule avant intervention"));
    o.VehiEtat->setFixedHeight(60);
    o.VehiEtat->SetDataBinding(dsFacture(), QStringLiteral("VEHICETAT"));
    o.VehiEtat->OnEditValueChanged = marquer;
    item(v3, "itmVehiEtat", o.VehiEtat, "Etat");
    // The repair list stays on the document and is not part of the vehicle update, hence no
    // marquer on this memo.
    o.vehireparation = new TKvMemo;
    o.vehireparation->setObjectName(QStringLiteral("vehireparation"));
    o.vehireparation->setToolTip(QStringLiteral("Liste des opérations de réparation du véhicule"));
    o.vehireparation->setFixedHeight(60);
    o.vehireparation->SetDataBinding(dsFacture(), QStringLiteral("REPARATION"));
    item(v3, "itmvehireparation", o.vehireparation, "Réparation");
}

// Gives the vehicle chooser its connection and property store. It needs the controls, so it comes
// after ConstruireTransportVehicule.
void TFrBaseDocArt::InitComposantsTransportVehicule() {
    Tkv7CustomComboGridProperties &p = FOngletsTV->kvchoixvehic->Properties();
    p.SetDatabase(GetFactDatabase());
    p.SetKvPropStore(kvSt());
}

// Covers the four inputs that have no binding to dsFacture. The bound editors and the vehicle
// record button are left as they are here.
void TFrBaseDocArt::AppliquerDroitsTransportVehicule(bool ALectureSeule) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{FOngletsTV->btTransporteur, FOngletsTV->btSupTransporteur,
                                          FOngletsTV->kvchoixvehic, FOngletsTV->VehiProchainKilo})
        w->setEnabled(!ALectureSeule);
}

// ---------------------------------------------------------------------------------------------
// Carrier

bool TFrBaseDocArt::GereTransporteur() const {
    // A document without a category counts as having no carrier. Loading, display and saving all
    // start with this test, so for such a document they neither query nor write the link table.
    const TCategorieFacture *cat = CatInfo();
    return cat && cat->SupportTransporteur();
}

// Reads the active link, the one whose datesuppression is null, into InfoParams. From then on
// InfoParams holds the current choice, which the buttons change and SauverTransporteur compares
// with the table.
void TFrBaseDocArt::ChargerTransporteur() {
    if (!GereTransporteur())
        return;
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select lft.codetran_id from LIEN_FACT_TRANSPORT lft where "
                                            "lft.codefact_id = :CODEFACT and lft.datesuppression is null"),
                             true);
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(InfoParams()->Id());
    q->Execute();
    // No active link becomes the empty GUID, the same state as after btSupTransporteurClick.
    InfoParams()->SetTransporteur(q->Eof() ? TGUID::Empty() : q->AsUuid(0));
    AfficherTransporteur();
}

// Shows the carrier held in InfoParams, not the one in the link table, so a choice that is not yet
// saved is displayed too.
void TFrBaseDocArt::AfficherTransporteur() {
    if (!GereTransporteur())
        return;
    TOngletsTransportVehicule &o = *FOngletsTV;
    const TDataChgGuard g(CompteurDataChg());
    const TGUID transporteur = InfoParams()->Transporteur();
    if (transporteur.IsEmpty()) {
        for (TKvTextEdit *e : {o.tr_transporteur, o.tr_identite, o.tr_vehicule})
            e->setText(QString());
        o.tr_ptac->SetEditValue(QVariant());
        return;
    }
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select c.RAISONSOCIALE, c.IDENTITE, c.VEHICULE, c.PTAC from client c where c.id = :trnsp"),
        true);
    q->ParamByName(QStringLiteral("trnsp"))->SetAsGuid(transporteur);
    q->Execute();
    // A carrier whose row is gone leaves what the fields show.
    if (q->Eof())
        return;
    o.tr_transporteur->setText(q->AsString(0));
    o.tr_identite->setText(q->AsString(1));
    o.tr_vehicule->setText(q->AsString(2));
    // A null PTAC leaves the editor empty, which keeps it distinct from a recorded weight of 0.
    o.tr_ptac->SetEditValue(q->AsIsNull(3) ? QVariant() : QVariant(q->AsFloat64(3)));
}

TGUID TFrBaseDocArt::ChoisirTransporteur() {
    TGUID choisi;
    // The closing callback writes to a local through a reference, so it must have run before
    // OuvrirFenetreDocument returns. If it does not run, choisi keeps its initial value, which the
    // caller tests with IsEmpty.
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeClient"), QStringLiteral("Liste des tiers"),
        [](TCustomInfoParams &p) { p.SetTypeOper(10); },
        [&choisi](TCustomInfoParams &p) { choisi = p.Id(); });
    return choisi;
}

void TFrBaseDocArt::btTransporteurClick() {
    const TGUID choisi = ChoisirTransporteur();
    // Leaving the list without a choice keeps the present carrier and does not mark the document
    // as modified. Removal has its own button.
    if (choisi.IsEmpty())
        return;
    InfoParams()->SetTransporteur(choisi);
    AfficherTransporteur();
    SetModifiedByUser(true);
}

void TFrBaseDocArt::btSupTransporteurClick() {
    // The link row is not touched yet: the empty GUID tells SauverTransporteur to retire it at the
    // save.
    InfoParams()->SetTransporteur(TGUID::Empty());
    AfficherTransporteur();
    SetModifiedByUser(true);
}

// Brings the link table into line with InfoParams. Links are retired by stamping datesuppression,
// not deleted, so earlier carriers of the document remain in the table.
void TFrBaseDocArt::SauverTransporteur() {
    if (!GereTransporteur())
        return;
    // On the saving connection: the link belongs to the save's transaction.
    TKvPgDataBase *db = ModFact()->Facture()->Database();
    const TGUID transporteur = InfoParams()->Transporteur();
    // No carrier: each active link of the document is stamped. When there is none, the update
    // matches no row and does nothing.
    if (transporteur.IsEmpty()) {
        auto q =
            TKvPgSql::CreateWrite(db, QStringLiteral("update LIEN_FACT_TRANSPORT set datesuppression = "
                                                     "current_timestamp where codefact_id = :Codefact and "
                                                     "datesuppression is null"));
        q->ParamByName(QStringLiteral("Codefact"))->SetAsGuid(InfoParams()->Id());
        q->Execute();
        return;
    }
    // One statement retires the other carriers and adds the chosen one if it has no active link.
    // Going from A to B stamps A's row and inserts B; saving again with B matches nothing in
    // either half, so repeated saves add no duplicates. In PostgreSQL both halves see the same
    // snapshot, which is harmless here: the update skips the chosen carrier and the existence test
    // looks at that carrier alone.
    auto q = TKvPgSql::CreateWrite(
        db,
        QStringLiteral(
            "with v as (select :CODEFACT::uuid as f, :CODETRAN::uuid as t),\r\nancien as (\r\n  update "
            "LIEN_FACT_TRANSPORT l set datesuppression = current_timestamp\r\n  from v where l.codefact_id = "
            "v.f and l.codetran_id <> v.t and l.datesuppression is null\r\n)\r\ninsert into "
            "LIEN_FACT_TRANSPORT(codefact_id, codetran_id)\r\nselect v.f, v.t from v\r\nwhere not exists "
            "(select 1 from LIEN_FACT_TRANSPORT l where l.codefact_id = v.f and l.codetran_id = v.t and "
            "l.datesuppression is null)"));
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(InfoParams()->Id());
    q->ParamByName(QStringLiteral("CODETRAN"))->SetAsGuid(transporteur);
    q->Execute();
}

// ---------------------------------------------------------------------------------------------
// Vehicle

TGUID TFrBaseDocArt::VehiculeEntete() const {
    // The header is the reference for the document's vehicle. A closed dataset, an absent column
    // and a null value all give the empty GUID, so callers have one case to test.
    TKvPgDataSet *f = ModFact()->Facture();
    if (!f->Active())
        return TGUID::Empty();
    const TField *c = f->FindField(QStringLiteral("codevehic_id"));
    return c && !c->IsNull() ? c->AsGuid() : TGUID::Empty();
}

// Sets the chooser and the next mileage from the header. The guard keeps the selection handler and
// marquer from taking this for user input.
void TFrBaseDocArt::AfficherVehicule() {
    TOngletsTransportVehicule &o = *FOngletsTV;
    const TDataChgGuard g(CompteurDataChg());
    const TGUID vehicule = VehiculeEntete();
    if (vehicule.IsEmpty())
        o.kvchoixvehic->Clear();
    else
        o.kvchoixvehic->SetKeyFieldValue(GuidToText(vehicule));
    GetInfoVehicule();
    // Reset last, once the fields are filled: what is shown now matches the loaded state, and
    // SauverVehicule will skip the vehicle until something changes.
    o.VehiculeModifie = false;
}

void TFrBaseDocArt::InitialiserVehicule() {
    // A new document made for a vehicle (the vehicles list's "Nouv Doc").
    const TGUID vehicule = InfoParams()->CodeVehicule();
    if (!vehicule.IsEmpty() && FmodListfact->SupportVehicule()) {
        EcrireEntete(
            [&](TKvPgDataSet *f) { f->FieldByName(QStringLiteral("codevehic_id"))->SetAsGuid(vehicule); });
        // AfficherVehicule clears VehiculeModifie, so the flag must be raised after it. In the
        // reverse order the first save would not write the visit to the vehicle.
        AfficherVehicule();
        FOngletsTV->VehiculeModifie = true;
        return;
    }
    AfficherVehicule();
}

// Rereads the next mileage of the header's vehicle and replaces whatever the editor held. It takes
// its own guard because it is also called outside AfficherVehicule, after a selection and when the
// vehicle record closes.
void TFrBaseDocArt::GetInfoVehicule() {
    TOngletsTransportVehicule &o = *FOngletsTV;
    const TDataChgGuard g(CompteurDataChg());
    const TGUID vehicule = VehiculeEntete();
    if (vehicule.IsEmpty()) {
        o.VehiProchainKilo->SetEditValue(QVariant());
        return;
    }
    auto q = TKvPgSql::CreateRead(QStringLiteral("select V.NEXTKILOMETRE from VEHICULES V where V.id = :id"),
                                  true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(vehicule);
    q->Execute();
    // A missing row and a null mileage both show as empty; a stored 0 is shown as 0.
    o.VehiProchainKilo->SetEditValue(q->Eof() || q->AsIsNull(0) ? QVariant() : QVariant(q->AsFloat64(0)));
}

void TFrBaseDocArt::kvchoixvehicPropertiesSelectRecord(bool AEfface) {
    // The chooser can also be changed by code, as in AfficherVehicule; under a guard the header
    // already holds the right vehicle and must not be written again.
    if (flgDataChg())
        return;
    TOngletsTransportVehicule &o = *FOngletsTV;
    const TGUID vehicule = AEfface ? TGUID::Empty() : VarVersGuid(o.kvchoixvehic->KeyFieldValue());
    EcrireEntete([&](TKvPgDataSet *f) {
        TField *c = f->FieldByName(QStringLiteral("codevehic_id"));
        if (vehicule.IsEmpty())
            c->Clear();
        else
            c->SetAsGuid(vehicule);
    });
    // Must follow the header write, because GetInfoVehicule takes the vehicle from the header.
    // Called earlier, it would show the next mileage of the previous vehicle.
    GetInfoVehicule();
    // Choosing a vehicle is a change in itself: the visit already typed on the document now has to
    // be written to this vehicle at the save.
    o.VehiculeModifie = true;
    AppliquerDroits();
    SetModifiedByUser(true);
}

void TFrBaseDocArt::btfichevehicClick() {
    // The vehicle may be empty, in which case the window is given an empty id together with the
    // document's third party.
    const TGUID vehicule = VehiculeEntete();
    const TGUID client = InfoParams()->CodeCli();
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvFicheVehicule"), QStringLiteral("Fiche véhicule"),
        [&](TCustomInfoParams &p) {
            p.SetId(vehicule);
            p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(client));
        },
        // The record may have changed the next mileage shown here.
        [this](TCustomInfoParams &) { GetInfoVehicule(); });
}

void TFrBaseDocArt::SauverVehicule() {
    TOngletsTransportVehicule &o = *FOngletsTV;
    const TGUID vehicule = VehiculeEntete();
    // Saving an old repair again must neither wipe the next mileage nor move the visit dates.
    if (vehicule.IsEmpty() || !o.VehiculeModifie)
        return;
    TKvPgDataSet *f = ModFact()->Facture();
    // Runs on the header dataset's own connection, so the vehicle update goes through the same
    // database object as the document.
    auto q = TKvPgSql::CreateWrite(f->Database(),
                                   QStringLiteral("update VEHICULES V\r\nset ETAT = :ETAT,\r\n    "
                                                  "LASTVISITE = :DATEENTRE,\r\n    NEXTVISITE = "
                                                  ":DATELAST,\r\n    LASTKILOMETRE = :KILO,\r\n    "
                                                  "NEXTKILOMETRE = :NEXTKILO\r\nwhere V.id = :CODE\r\n"));
    const TField *entree = f->FieldByName(QStringLiteral("VEHICDATENTREE"));
    const TField *km = f->FieldByName(QStringLiteral("VEHICKILOMETRE"));
    q->ParamByName(QStringLiteral("ETAT"))
        ->SetAsString(f->FieldByName(QStringLiteral("VEHICETAT"))->AsString());
    // Without an entry date both visit dates of the vehicle are set to null. Otherwise the next
    // visit is derived from the entry: entered on 1 March, it falls 90 days later, on 30 May, at
    // the same time of day.
    if (entree->IsNull()) {
        q->ParamByName(QStringLiteral("DATEENTRE"))->SetNull();
        q->ParamByName(QStringLiteral("DATELAST"))->SetNull();
    } else {
        q->ParamByName(QStringLiteral("DATEENTRE"))->SetAsDateTime(entree->AsDateTime());
        q->ParamByName(QStringLiteral("DATELAST"))
            ->SetAsDateTime(entree->AsDateTime() + JoursProchaineVisite);
    }
    // An empty mileage is sent as null, since AsFloat alone could not tell it from a real 0.
    if (km->IsNull())
        q->ParamByName(QStringLiteral("KILO"))->SetNull();
    else
        q->ParamByName(QStringLiteral("KILO"))->SetAsDouble(km->AsFloat());
    // Taken from the editor, as the header has no field for it. An emptied editor sets the
    // vehicle's next mileage to null.
    const QVariant prochain = o.VehiProchainKilo->EditValue();
    if (!prochain.isValid() || prochain.isNull())
        q->ParamByName(QStringLiteral("NEXTKILO"))->SetNull();
    else
        q->ParamByName(QStringLiteral("NEXTKILO"))->SetAsDouble(prochain.toDouble());
    q->ParamByName(QStringLiteral("CODE"))->SetAsGuid(vehicule);
    q->Execute();
    // The vehicle row now matches the screen, so a second save with no further edit leaves it
    // alone.
    o.VehiculeModifie = false;
}

// ---------------------------------------------------------------------------------------------
// Reservation

void TFrBaseDocArt::btTransformerClick() {
    TDocInfoParams *p = InfoParams();
    const TCategorieFacture *reservation = CatInfo();
    // Reserve gives the category the reservation turns into. No category, or a category without a
    // target, both end up as the empty GUID.
    const TGUID cible = reservation ? reservation->Reserve() : TGUID::Empty();
    QString nom;
    if (!cible.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select categorie from CATFACTURE where id = :catreserv"), true);
        q->ParamByName(QStringLiteral("catreserv"))->SetAsGuid(cible);
        q->Execute();
        if (!q->Eof())
            nom = q->AsString(0);
    }
    // Nothing has been changed up to this point, so any answer other than Yes leaves the
    // reservation as it was.
    if (Prompts::Confirm(QStringLiteral("Voulez-vous transformer le doc de réservation en ") + nom +
                             QStringLiteral("?\nConfimer s.v.p."),
                         pbYesNo) != TPromptResult::Yes)
        return;
    if (cible.IsEmpty())
        throw Exception(
            QStringLiteral("Le document de réservation n'est associé à aucun autre document de livraison"));
    // reservation cannot be null here: a missing category gives an empty cible, which has just
    // thrown. The flag is read before ChangeCat, while the pointer still stands for the
    // reservation's category.
    const bool garderNumero = reservation->NumFactReserve();

    p->ChangeCat(cible);
    // Taken after ChangeCat so that it is the kind of the new category. A category without a kind
    // gives 0, which is not in the list tested for the price category below.
    const int kind = p->TypeX().value_or(0);
    {
        // Held for the whole conversion, so the header and control changes made here are not
        // handled as user edits.
        const TDataChgGuard g(CompteurDataChg());
        Fgrptab->SetItemIndex(0);
        Onglet(QStringLiteral("TabGrpDoc"))->SetCaption(TMetadataRegistry::TitleCase(nom, false));
        // For these kinds the client's price category becomes the document's, provided a client is
        // loaded; without one, p keeps its Tarif. The same flag later decides whether
        // codecatprix_id is rewritten in the header.
        const bool tarif = KindIn(kind, {1, 2, 6, 21, 22, 26, 27, 29, 32});
        TKvModuleFacture *m = ModFact();
        if (tarif && m->Client()->Active() && !m->Client()->IsEmpty())
            p->SetTarif(m->GetGuidField(m->Client(), QStringLiteral("codecatprix_id")));
        TCategorieFacture *cat = CatInfo();
        p->SetCatRemise(cat->DefaultCatRemise(p->CatRemise()));
        cat->GetInfoRemise(p->CatRemise());
        // The payment handler of the old category is dropped here and rebuilt for the new one once
        // the header is updated. It is null in between, so code added there must not use it.
        m->FGestionModeRegl.reset();

        // The store's payment mode, when it has one, replaces the document's.
        TKvPgDataSet *f = m->Facture();
        // Starting values taken from the document; they stand if the store query below returns no
        // row.
        TGUID mode = m->GetGuidField(f, QStringLiteral("codereglement_id"));
        QString libelle = f->FieldByName(QStringLiteral("modereglement"))->AsString();
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select m.codereglement_id, R.MODEREGLEMENT from MAGAZIN m join "
                           "REGLEMENT R on R.id = M.codereglement_id where m.id = :mag"),
            true);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(m->GetGuidField(f, QStringLiteral("mag_id")));
        q->Execute();
        // The inner join gives no row when the store has no payment mode or is not found, and the
        // document's own mode is then kept.
        if (!q->Eof()) {
            mode = q->AsUuid(0);
            libelle = q->AsString(1);
        }

        // Read once from the server and reused for the header date, FOlddatefact and the number
        // preview, so that all three agree whatever the workstation's clock says.
        const TDateTime maintenant = m->GetServeurDate();
        EcrireEntete([&](TKvPgDataSet *h) {
            m->SetGuidField(h, QStringLiteral("codeperiode_id"), p->CodePeriode());
            h->FieldByName(QStringLiteral("typex"))->SetAsInteger(kind);
            m->SetGuidField(h, QStringLiteral("codecat_id"), cible);
            h->FieldByName(QStringLiteral("datefact"))->SetAsDateTime(maintenant);
            h->FieldByName(QStringLiteral("verrou"))->SetAsBoolean(false);
        });
        // Kept equal to the datefact just written, so the date set by the conversion does not
        // differ from the remembered one.
        FOlddatefact = maintenant;
        m->FGestionModeRegl = std::make_unique<TGestionModeReglement>(cat);
        if (tarif)
            EcrireEntete(
                [&](TKvPgDataSet *h) { m->SetGuidField(h, QStringLiteral("codecatprix_id"), p->Tarif()); });
        // With no mode from either the store or the document, this whole step is skipped,
        // including the paid amount, which keeps its value.
        if (!mode.IsEmpty()) {
            m->FGestionModeRegl->SetCodeReglement(mode);
            p->SetCodereglement(mode);
            // The mode, its label and the paid amount change together: a total of 120 in ttc gives
            // 120 in montantpaye.
            EcrireEntete([&](TKvPgDataSet *h) {
                m->SetGuidField(h, QStringLiteral("codereglement_id"), mode);
                h->FieldByName(QStringLiteral("modereglement"))->SetAsString(libelle);
                // Entered as paid in full.
                h->FieldByName(QStringLiteral("montantpaye"))
                    ->SetAsFloat(h->FieldByName(QStringLiteral("ttc"))->AsFloat());
            });
            // Liste may return null when there is no such combo; the header fields are already set
            // by then, so just the display is skipped.
            if (TKvComboBox *c = Liste(QStringLiteral("Modereglement")))
                SelectionnerComboRecuperation(c, mode);
        }
        // A previewed number: the counter moves only when the document is saved.
        if (!garderNumero) {
            // Computed from the new period and category with the server date. When the reservation
            // keeps its number, this block is skipped and both numfact and FautoNumfact stay as
            // they were.
            const QString numero =
                ProchainNumeroDocument(p->CodePeriode(), cible, p->mag(), maintenant, false);
            EcrireEntete(
                [&](TKvPgDataSet *h) { h->FieldByName(QStringLiteral("numfact"))->SetAsString(numero); });
            m->FautoNumfact = true;
        }
        // The list receives the new kind before the two calculations, so they run on a list that
        // already has the type of the delivery document.
        FmodListfact->SetTypeListfact(kind);
        FmodListfact->calculStocksVert();
        FmodListfact->calculComLivraisonVert();
        AppliquerDroits();
        FBonReservTransforme = true;
    }
    // Placed after the block so that the guard has been released: the conversion as a whole is a
    // user change that the save has to take, even though its individual writes were not treated as
    // such.
    SetModifiedByUser(true);
    ActualiseMontantsLater();
}
