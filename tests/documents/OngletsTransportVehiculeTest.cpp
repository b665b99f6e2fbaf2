// The article document editor's carrier and vehicle tabs over a real dossier: the live carrier
// link kept by each save, a carrier whose row is gone, the vehicle chosen or cleared, and the
// vehicle's visit and mileage written only when the user changed them.

#include "documents/OngletsTransportVehicule.h"
#include "data/KvMetadataRegistry.h"
#include "documents/FrBaseDocArt.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtWidgets/QPushButton>

namespace {

// The editor with the carrier chooser scripted.
class TFrDocArtEssai : public TFrBaseDocArt {
public:
    using TFrBaseDocArt::TFrBaseDocArt;
    // Answers for the carrier chooser, used up from the front, one each time the chooser opens. A
    // test must queue its answer before clicking the button.
    QList<TGUID> Choix;

protected:
    // With nothing queued this returns an empty GUID, which is how the tests play a chooser closed
    // without a choice.
    TGUID ChoisirTransporteur() override { return Choix.isEmpty() ? TGUID::Empty() : Choix.takeFirst(); }
};

// Hosts the scripted frame inside the real document form. OuvrirArt casts the form's frame to
// TFrDocArtEssai, and that cast is valid only because GetFrameClass returns that class here.
class TFoDocArtEssai : public TFoKvDocArt {
public:
    using TFoKvDocArt::TFoKvDocArt;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrDocArtEssai>();
    }
};

class OngletsTransportVehicule : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // The base SetUp may have skipped or failed the test, and returning from it does not stop
        // this method. Without the check the statements below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin("TRUNCATE lien_fact_transport, vehicules, facture_vehicule, listfacture CASCADE");
        Exec("DELETE FROM catclient WHERE typex = 10");
        Exec("INSERT INTO catclient (id, categorie, typex) VALUES ('0190dddd-0000-7000-8000-000000000001', "
             "'Transporteurs', 10)");
        // T1 and T2 carry type 10, like the carriers' category above, and differ in every
        // displayed field, so a mix-up between them shows. C1 is the ordinary client that owns the
        // vehicle and the documents opened here.
        Exec("INSERT INTO client (id, codeclient, raisonsociale, typex, identite, vehicule, ptac) VALUES"
             " ('0190dddd-0000-7000-8001-000000000001', 'T1', 'TRANSPORTS UN', 10, 'P-1', 'Kerax', 26000),"
             " ('0190dddd-0000-7000-8001-000000000002', 'T2', 'TRANSPORTS DEUX', 10, 'P-2', 'Actros', 19000),"
             " ('0190dddd-0000-7000-8001-000000000003', 'C1', 'CLIENT ATELIER', 1, '', '', 0)");
        // The tests recognise the vehicle's own figures by these values: next mileage 100000, and
        // visits that differ from the entry date put on a document later.
        Exec("INSERT INTO vehicules (id, marque, matricule, codecli_id, lastvisite, nextvisite, "
             "lastkilometre, "
             "nextkilometre, etat) VALUES ('0190dddd-0000-7000-8002-000000000001', 'Renault', '111-16', "
             "'0190dddd-0000-7000-8001-000000000003', '2026-01-05 08:00', '2026-04-05 08:00', 90000, 100000, "
             "'Ancien état')");
        // The registry is loaded after the rows above are in place, so that it reflects this
        // test's data and not what the tables held before.
        GetRegistry()->LoadFromDatabase();
    }

    // The flag is set straight in the database, so call this before opening the editor: the
    // vehicle tab is expected to be visible for a document of this category.
    TGUID CategorieVehicule() {
        const TGUID cat = Categorie(1);
        Sql(QStringLiteral("update catfacture set flgvehicule = true where id = :id"), cat);
        return cat;
    }
    // Runs a write statement whose single parameter must be named :id.
    void Sql(const QString &sql, const TGUID &id) {
        auto q = TKvPgSql::CreateWrite(sql, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
    }
    // Opens an existing document in a new editor and returns its frame. The previous window is
    // destroyed first, so frame pointers and tab references obtained from an earlier call are
    // dangling afterwards and must be fetched again.
    TFrDocArtEssai *OuvrirArt(const TGUID &cat, const TGUID &doc) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.SetCodeCli(Client);
        window = TFoBase::Create<TFoDocArtEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets events queued while the form was being created run before the test looks at the
        // frame.
        QCoreApplication::processEvents();
        return static_cast<TFrDocArtEssai *>(static_cast<TFoKvDocArt *>(window.data())->Frame());
    }
    // Sums up a document's links as code:live pairs, for example "T1:false,T2:true" once T2 has
    // replaced T1. Ended links are included, and no link at all gives an empty string. PostgreSQL
    // sorts nulls last, so of two links created at the same instant the live one comes second.
    QString Liens(const TGUID &doc) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("select coalesce(string_agg(c.codeclient || ':' || "
                                                     "(l.datesuppression is null)::text, ',' order by "
                                                     "l.datecreation, l.datesuppression), '') from "
                                                     "lien_fact_transport l join client c on c.id = "
                                                     "l.codetran_id where l.codefact_id = :id"),
                                      true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        return q->AsString(0);
    }
    // Puts the vehicle's visits, mileages and state in one string, so a single comparison proves
    // that none of them moved. Nulls appear as '-', except for lastvisite: a null there would make
    // the whole concatenation null.
    QString Vehicule() {
        return Texte(QStringLiteral("select to_char(lastvisite, 'YYYY-MM-DD HH24:MI') || ' ' || "
                                    "coalesce(to_char(nextvisite, 'YYYY-MM-DD "
                                    "HH24:MI'), '-') || ' ' || coalesce(lastkilometre::text, '-') || ' ' || "
                                    "coalesce(nextkilometre::text, "
                                    "'-') || ' ' || coalesce(etat, '-') from vehicules where id = "
                                    "'0190dddd-0000-7000-8002-000000000001'"));
    }

    // These ids must stay equal to the ones inserted in SetUp.
    const TGUID T1 = TextToGuid(QStringLiteral("{0190dddd-0000-7000-8001-000000000001}"));
    const TGUID T2 = TextToGuid(QStringLiteral("{0190dddd-0000-7000-8001-000000000002}"));
    const TGUID Client = TextToGuid(QStringLiteral("{0190dddd-0000-7000-8001-000000000003}"));
    const TGUID V1 = TextToGuid(QStringLiteral("{0190dddd-0000-7000-8002-000000000001}"));
};

} // namespace

TEST_F(OngletsTransportVehicule, EachSaveKeepsOneLiveCarrierLink) {
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(cat, 1);
    TFrDocArtEssai *f = OuvrirArt(cat, doc);
    ASSERT_TRUE(f->Onglet(QStringLiteral("TabGrpTransporteur"))->Visible());
    TOngletsTransportVehicule &o = *f->OngletsTransportVehicule();
    struct Cas {
        const char *nom;
        std::function<void()> action;
        const char *liens; // carrier code : live, oldest first
        const char *nomAffiche;
    };
    // The cases run in order on one document and build on each other: "T1:false,T2:true" holds
    // only because T1 was saved before T2 was chosen. Moving or removing a case changes what the
    // later ones must expect.
    const Cas cas[] = {
        {"T1 chosen",
         [&] {
             f->Choix << T1;
             o.btTransporteur->click();
         },
         "T1:true", "TRANSPORTS UN"},
        {"the same again", [&] { f->Choix << T1, o.btTransporteur->click(); }, "T1:true", "TRANSPORTS UN"},
        {"the chooser given up changes nothing", [&] { o.btTransporteur->click(); }, "T1:true",
         "TRANSPORTS UN"},
        {"another one ends the old link", [&] { f->Choix << T2, o.btTransporteur->click(); },
         "T1:false,T2:true", "TRANSPORTS DEUX"},
        {"removed", [&] { o.btSupTransporteur->click(); }, "T1:false,T2:false", ""},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        c.action();
        // The name is checked before the save, since the choice must show at once; the link rows
        // are checked after it.
        EXPECT_EQ(o.tr_transporteur->text(), QString::fromUtf8(c.nomAffiche));
        f->SauverTransporteur();
        EXPECT_EQ(Liens(doc), QString::fromLatin1(c.liens));
    }

    // Opened again, the live carrier is read back and shown.
    f->Choix << T1;
    // The last case left both links ended, so T1 is chosen and saved again to give the reopened
    // editor a live link to find.
    o.btTransporteur->click();
    f->SauverTransporteur();
    f = OuvrirArt(cat, doc);
    // A new reference is needed because o belonged to the frame that OuvrirArt has just destroyed.
    TOngletsTransportVehicule &p = *f->OngletsTransportVehicule();
    EXPECT_EQ(f->InfoParams()->Transporteur(), T1);
    EXPECT_EQ(p.tr_identite->text(), QStringLiteral("P-1"));
    EXPECT_EQ(p.tr_vehicule->text(), QStringLiteral("Kerax"));
    EXPECT_DOUBLE_EQ(p.tr_ptac->EditValue().toDouble(), 26000);
    // A carrier whose row is gone leaves the fields as they were.
    Exec("DELETE FROM client WHERE codeclient = 'T2'");
    // The id now points to a deleted client, so the display has nothing to load and the text of T1
    // must remain.
    f->InfoParams()->SetTransporteur(T2);
    f->AfficherTransporteur();
    EXPECT_EQ(p.tr_transporteur->text(), QStringLiteral("TRANSPORTS UN"));
}

TEST_F(OngletsTransportVehicule, TheVehicleVisitIsWrittenOnlyWhenAVehicleFieldChanged) {
    const TGUID cat = CategorieVehicule();
    const TGUID doc = Document(cat, 1);
    // The document's entry date, mileage and state all differ from the vehicle's, so an unwanted
    // write to the vehicle would change the string returned by Vehicule().
    Sql(QStringLiteral(
            "update facture set codevehic_id = '0190dddd-0000-7000-8002-000000000001', vehicdatentree = "
            "'2026-03-01 10:00', vehickilometre = 120000, vehicetat = 'Pare-choc' where id = :id"),
        doc);
    TFrDocArtEssai *f = OuvrirArt(cat, doc);
    ASSERT_TRUE(f->Onglet(QStringLiteral("TabGrpVehicule"))->Visible());
    TOngletsTransportVehicule &o = *f->OngletsTransportVehicule();
    // 100000 is read from the vehicle's row; the document itself holds 120000 as its mileage at
    // entry.
    EXPECT_DOUBLE_EQ(o.VehiProchainKilo->EditValue().toDouble(), 100000) << "the vehicle's next mileage";

    // Saved again untouched: the vehicle keeps its visits and mileage.
    const QString avant = Vehicule();
    f->SauverVehicule();
    EXPECT_EQ(Vehicule(), avant);

    // The next mileage typed: the entry is the last visit, the next one 90 days later at its hour.
    o.VehiProchainKilo->SetEditValue(130000.0);
    // Setting the editor's value must count as a user change, because that is what lets the
    // following save write to the vehicle.
    EXPECT_TRUE(f->ModifiedByUser());
    f->SauverVehicule();
    // 90 days from 1 March: 30 reach 31 March, 30 more reach 30 April, and the last 30 reach 30
    // May, still at 10:00. The last mileage 120000 and the state come from the document, and
    // 130000 is the typed value.
    EXPECT_EQ(Vehicule(), QStringLiteral("2026-03-01 10:00 2026-05-30 10:00 120000 130000 Pare-choc"));
}

TEST_F(OngletsTransportVehicule, TheChooserSetsOrClearsTheDocumentsVehicle) {
    const TGUID cat = CategorieVehicule();
    const TGUID doc = Document(cat, 1);
    TFrDocArtEssai *f = OuvrirArt(cat, doc);
    TOngletsTransportVehicule &o = *f->OngletsTransportVehicule();
    // Stands in for picking a row in the drop-down grid: the key is placed by hand, then the
    // handler is called directly. Its argument is false to take the selected vehicle and true to
    // clear it.
    o.kvchoixvehic->Properties().KeyFieldValue = GuidToText(V1);
    f->kvchoixvehicPropertiesSelectRecord(false);
    EXPECT_EQ(Entete(f, "codevehic_id"), V1);
    EXPECT_DOUBLE_EQ(o.VehiProchainKilo->EditValue().toDouble(), 100000);
    EXPECT_TRUE(f->ModifiedByUser());

    f->kvchoixvehicPropertiesSelectRecord(true);
    EXPECT_TRUE(f->ModFact()->Facture()->FieldByName(QStringLiteral("codevehic_id"))->IsNull());
    // The field must be empty, not zero: an invalid QVariant tells "no mileage" from a mileage of
    // 0.
    EXPECT_FALSE(o.VehiProchainKilo->EditValue().isValid());
    const QString avant = Vehicule();
    f->SauverVehicule();
    EXPECT_EQ(Vehicule(), avant) << "no vehicle, nothing written";
}

TEST_F(OngletsTransportVehicule, ANewDocumentForAVehicleStartsOnIt) {
    const TGUID cat = CategorieVehicule();
    delete window.data();
    TDocInfoParams p;
    p.ChangeCat(cat);
    p.SetCodePeriode(periode);
    p.SetCodeCli(Client);
    // No document id is given, unlike in OuvrirArt, so the editor starts a new document and must
    // take its vehicle from the parameters.
    p.SetCodeVehicule(V1);
    window = TFoBase::Create<TFoDocArtEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    QCoreApplication::processEvents();
    TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
    EXPECT_EQ(Entete(f, "codevehic_id"), V1);
    EXPECT_DOUBLE_EQ(f->OngletsTransportVehicule()->VehiProchainKilo->EditValue().toDouble(), 100000);
}

TEST_F(OngletsTransportVehicule, AReservationBecomesItsDeliveryDocumentOnScreenOnly) {
    const TGUID livraison = Categorie(1);
    Sql(QStringLiteral("update catfacture set categorie = 'bon de livraison' where id = :id"), livraison);
    const TGUID especes = Reglement("Espèces", true);
    // Two stores that differ by their payment mode: the first has one, the second has null. This
    // alone decides whether the converted document is marked as paid.
    const TGUID magasinPaye = TGUID::New(), magasinCredit = TGUID::New();
    {
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom, codereglement_id) values "
                                                 "(:a, 'Comptoir', :r), (:b, 'Dépôt', null)"),
                                  true);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(magasinPaye);
        q->ParamByName(QStringLiteral("b"))->SetAsGuid(magasinCredit);
        q->ParamByName(QStringLiteral("r"))->SetAsGuid(especes);
        q->Execute();
    }
    // Creates a separate reservation category for each case, so settings never carry over from one
    // case to the next. An empty ACible means that no delivery category is attached.
    auto reservation = [&](const TGUID &ACible, bool AGarderNumero) {
        const TGUID cat = Categorie(26);
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("update catfacture set delaireserve = 15, catbreserv = :c, "
                                                 "numfactres = :n where id = :id"),
                                  true);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(ACible);
        q->ParamByName(QStringLiteral("n"))->SetAsBoolean(AGarderNumero);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        q->Execute();
        return cat;
    };
    struct Cas {
        const char *nom;
        bool cible, garderNumero, magasinPaye;
        TPromptResult reponse;
        const char *erreur;
        int typex;
        double paye;
        bool numeroGarde;
    };
    // Each document starts with a total of 500 and 40 paid. Converted in the store with a payment
    // mode, it shows 500 paid; in the other store it stays at 40. When the conversion is refused
    // or impossible, type 26, the 40 and the number all stay.
    const Cas cas[] = {
        {"store with a payment mode: paid in full", true, false, true, TPromptResult::Yes, "", 1, 500, false},
        {"no payment mode: the paid amount stays", true, false, false, TPromptResult::Yes, "", 1, 40, false},
        {"the category keeps the reservation's number", true, true, false, TPromptResult::Yes, "", 1, 40,
         true},
        {"answered No", true, false, true, TPromptResult::No, "", 26, 40, true},
        {"no target category", false, false, true, TPromptResult::Yes,
         "Le document de réservation n'est associé à aucun autre document de livraison", 26, 40, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = reservation(c.cible ? livraison : TGUID(), c.garderNumero);
        const TGUID doc = Document(cat, 26, false, "RES-7");
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update facture set ttc = 500, montantpaye = 40, mag_id = :m where id = :id"),
            true);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(c.magasinPaye ? magasinPaye : magasinCredit);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        TFrDocArtEssai *f = OuvrirArt(cat, doc);
        // Taken before the click, to prove below that an unconverted document keeps its title.
        const QString onglet = f->Onglet(QStringLiteral("TabGrpDoc"))->Caption();
        TScriptedPrompts reponses({c.reponse});
        QString erreur;
        // The exception is caught so that the state left behind can be checked too: a conversion
        // that fails must leave the document as it was.
        try {
            f->btTransformerClick();
        } catch (const std::exception &e) {
            erreur = MessageException(e);
        }
        EXPECT_EQ(erreur, QString::fromUtf8(c.erreur));
        TKvPgDataSet *h = f->ModFact()->Facture();
        EXPECT_EQ(h->FieldByName(QStringLiteral("typex"))->AsInteger(), c.typex);
        EXPECT_EQ(f->InfoParams()->TypeX().value_or(0), c.typex);
        EXPECT_DOUBLE_EQ(h->FieldByName(QStringLiteral("montantpaye"))->AsFloat(), c.paye);
        // Compared as a boolean so that both directions are tested: the number must stay RES-7
        // when it is to be kept and must differ otherwise.
        EXPECT_EQ(h->FieldByName(QStringLiteral("numfact"))->AsString() == QStringLiteral("RES-7"),
                  c.numeroGarde);
        // The header on screen may already have type 1 while the stored row must still have 26,
        // since the conversion does not save by itself.
        EXPECT_EQ(
            Texte(QStringLiteral("select typex::text from facture where id = '%1'").arg(GuidToText(doc))),
            QStringLiteral("26"))
            << "nothing written before the save";
        if (c.typex == 1) {
            EXPECT_EQ(Entete(f, "codecat_id"), livraison);
            EXPECT_EQ(f->Onglet(QStringLiteral("TabGrpDoc"))->Caption(),
                      TMetadataRegistry::TitleCase(QStringLiteral("bon de livraison"), false));
            EXPECT_FALSE(f->Onglet(QStringLiteral("TabGrpReservation"))->Visible());
            EXPECT_TRUE(f->ModifiedByUser());
            EXPECT_TRUE(f->FBonReservTransforme);
        } else {
            EXPECT_EQ(f->Onglet(QStringLiteral("TabGrpDoc"))->Caption(), onglet);
            EXPECT_FALSE(f->FBonReservTransforme);
        }
        // The store's payment mode reaches the header only when the conversion went through, so
        // the refused case in the same store is left out.
        if (c.magasinPaye && c.typex == 1) {
            EXPECT_EQ(Entete(f, "codereglement_id"), especes);
        }
    }
}
