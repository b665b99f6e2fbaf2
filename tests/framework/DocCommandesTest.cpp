// The document frame's commands over a real dossier: the change of third party, the balances and
// the credit ceiling computed from the database, the payment schedule, the history and the new
// automatic number, and the commands whose window or service is not in the program yet.

#include "framework/documents/CheckValidationDoc.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/Kv7EditMontant.h"
#include "platform/bars/Bars.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/framework/ListesEssai.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

// Drives the commands of a document editor against rows written in the test database, then
// compares the editor's state, the header it edits and the prompts it raised with those rows. The
// helpers insert third parties, categories, amounts and schedule links, and the fixture's Ouvrir
// loads them into a frame held by the shared window pointer. Rows and global switches therefore
// have to be in place before Ouvrir or before the command that reads them. Modal dialogs are
// answered by a callback registered ahead of the click. A test that opens several editors deletes
// window first, because Ouvrir overwrites the pointer and TearDown deletes just the last one.
class DocCommandesTest : public DocFrameFixture {
protected:
    // The typex given here is what the editor later reports as TypeCli. A soldemax of 0, the
    // default, means the third party has no credit ceiling.
    TGUID Tiers(int typex, double soldemax = 0, const char *nom = "Tiers") {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, raisonsociale, typex, soldemax) "
                                                 "values (:id, :nom, :t, :s)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("s"))->SetAsDouble(soldemax);
        q->Execute();
        return id;
    }
    // A category of documents of the kind that move an account of their third parties (a rule of
    // an account category names it).
    TGUID CategorieCompte(int typex) {
        const TGUID cat = Categorie(typex);
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("with c as (insert into catcomptecli (categorie) values "
                                                 "('Essai') returning id) insert into doccomptecli "
                                                 "(codecat_id, catfact_id) select c.id, :cat from c"),
                                  true);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->Execute();
        return cat;
    }
    // A document of the third party with its amount and what was paid of it.
    TGUID DocMontants(const TGUID &cat, int typex, const TGUID &tiers, double ttc, double paye,
                      int joursAvant = 0) {
        const TGUID doc = Document(cat, typex, false, "F-9", joursAvant);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update facture set codecli_id = :c, ttc = :t, montantpaye = :p where id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(tiers);
        q->ParamByName(QStringLiteral("t"))->SetAsDouble(ttc);
        q->ParamByName(QStringLiteral("p"))->SetAsDouble(paye);
        q->Execute();
        return doc;
    }
    // A schedule category attached to the category cat.
    TGUID AvecEcheancier(const TGUID &cat) {
        const TGUID ech = Categorie(19);
        const TGUID lien = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into catlienfacture (id, typex, catfact_id) values "
                                                 "(:id, 7, :e)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(lien);
        q->ParamByName(QStringLiteral("e"))->SetAsGuid(ech);
        q->Execute();
        auto d = TKvPgSql::CreateWrite(
            QStringLiteral("insert into doclienfacture (typex, codecat_id, catfact_id) values (7, :l, :c)"),
            true);
        d->ParamByName(QStringLiteral("l"))->SetAsGuid(lien);
        d->ParamByName(QStringLiteral("c"))->SetAsGuid(cat);
        d->Execute();
        return ech;
    }
};

TEST_F(DocCommandesTest, BalancesAndTheCreditCeilingComeFromTheDatabase) {
    // Without this switch the test frame returns false from AfficherSoldes, as no scripted
    // balances are set, and the database would not be consulted. SetUp puts it back to false for
    // the next test.
    gSoldesReels = true;
    const TGUID cat = CategorieCompte(1);
    // The final balance is avant + ttc - paye. With a ceiling of 1000, 900 + 200 - 50 = 1050 is
    // refused, while 850 + 200 - 50 = 1000 is accepted because reaching the ceiling is not
    // exceeding it. A ceiling below 1 does not limit anything: 10 + 5 = 15 passes against 0.5.
    struct Cas {
        const char *nom;
        double avant;     // unpaid by an older invoice
        double ttc, paye; // of the document
        double plafond;
        bool rouge;
    } cas[] = {
        {"sous le plafond", 100, 200, 50, 1000, false},  {"plafond dépassé", 900, 200, 50, 1000, true},
        {"égal au plafond", 850, 200, 50, 1000, false},  {"sans plafond", 900000, 200, 0, 0, false},
        {"plafond inférieur à 1", 10, 5, 0, 0.5, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A new third party for each case keeps the invoices of the earlier cases out of its
        // balance, since they all stay in the database until the next SetUp.
        const TGUID tiers = Tiers(1, c.plafond);
        DocMontants(cat, 1, tiers, c.avant, 0, 3);
        const TGUID doc = DocMontants(cat, 1, tiers, c.ttc, c.paye);
        TFrDocEssai *f = Ouvrir(cat, doc);
        ASSERT_NE(f, nullptr);
        f->InfoParams()->SetCodeCli(tiers);
        // The balances are computed only while their layout item is visible, so it is shown first;
        // the end of the loop checks the opposite.
        f->LayoutItem(QStringLiteral("itmSoldeActuel"))->SetVisible(true);
        ASSERT_TRUE(f->AfficherSoldes());
        EXPECT_DOUBLE_EQ(f->Solde(QStringLiteral("SoldePrecedant"))->Value(), c.avant);
        EXPECT_DOUBLE_EQ(f->SoldeFinal(), c.avant + c.ttc - c.paye);
        EXPECT_DOUBLE_EQ(f->SoldeMax(), c.plafond);
        EXPECT_EQ(f->Solde(QStringLiteral("SoldeMax"))->property("plafondDepasse").toBool(), c.rouge);
        // The pre-save check refuses what the ceiling refuses.
        TCheckValidationDoc v(f);
        EXPECT_EQ(v.VerifierSolde(), !c.rouge);
        if (c.rouge) {
            EXPECT_TRUE(v.StringErreur().startsWith(QStringLiteral("Le solde final du client :")));
        }
        // Hidden balances are not computed.
        f->LayoutItem(QStringLiteral("itmSoldeActuel"))->SetVisible(false);
        EXPECT_FALSE(f->AfficherSoldes());
        // The next case opens another editor in the same pointer, so this one is closed here. The
        // frame f goes with it and must not be used afterwards.
        delete window.data();
    }
}

TEST_F(DocCommandesTest, ChangingTheThirdPartyResetsTheRepresentativeAndTheSameOneChangesNothing) {
    gSoldesReels = true;
    const TGUID cat = CategorieCompte(1);
    const TGUID ancien = Tiers(1, 0, "Ancien"), nouveau = Tiers(2, 0, "Nouveau");
    // An unpaid invoice of 70, three days old, gives the new third party a previous balance that
    // differs from the old one's, which proves that the change recomputes the balances.
    DocMontants(cat, 1, nouveau, 70, 0, 3);
    const TGUID doc = DocMontants(cat, 1, ancien, 10, 0);
    TFrDocEssai *f = Ouvrir(cat, doc);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->InfoParams()->CodeCli(), ancien);
    f->LayoutItem(QStringLiteral("itmSoldeActuel"))->SetVisible(true);
    f->LayoutItem(QStringLiteral("itmChoixRepresentant"))->SetVisible(true);
    // The answer has to be registered before the click, because the click opens the choice dialog
    // and returns once it is closed. The id is captured by value, so the callback does not depend
    // on the caller's temporary.
    auto choisir = [&](const TGUID &id) {
        RepondreAuDialogue([id](TFoBase *d) {
            d->InfoParams()->SetId(id);
            d->SetModalResult(mrOk);
        });
        f->btChgTiersClick();
    };
    // Confirming the third party already on the document must not mark it modified or send a
    // change notice. The empty list also lets the later check prove that the real change sent
    // exactly one.
    choisir(ancien);
    EXPECT_FALSE(f->DocModified());
    EXPECT_TRUE(f->changes.isEmpty());

    choisir(nouveau);
    EXPECT_TRUE(f->DocModified());
    EXPECT_EQ(f->InfoParams()->CodeCli(), nouveau);
    // The new third party also becomes the representative, in the parameters as well as in the
    // header row. Both copies are checked because they are stored separately and must agree.
    EXPECT_EQ(f->InfoParams()->CodeRep(), nouveau);
    EXPECT_EQ(int(f->InfoParams()->TypeCli()), 2);
    EXPECT_EQ(Entete(f, "codecli_id"), nouveau);
    EXPECT_EQ(Entete(f, "coderep_id"), nouveau);
    EXPECT_EQ(f->Representant()->Text(), QStringLiteral("Nouveau"));
    EXPECT_EQ(f->changes, QList<TChangeVertical>{MCV_CODECLI});
    EXPECT_DOUBLE_EQ(f->Solde(QStringLiteral("SoldePrecedant"))->Value(), 70);

    // A third party that no longer exists leaves the document as it was.
    try {
        choisir(TGUID::New());
        ADD_FAILURE();
    } catch (const EDocEditError &e) {
        EXPECT_EQ(e.Fcode, 3);
    }
    // The refusal must come before anything is written: the parameters and the header still hold
    // the third party of the previous successful choice, not the unknown id.
    EXPECT_EQ(f->InfoParams()->CodeCli(), nouveau);
    EXPECT_EQ(Entete(f, "codecli_id"), nouveau);
}

TEST_F(DocCommandesTest, DocumentsToImportComeFromTheListOfTheThirdParty) {
    const TGUID cat = Categorie(1);
    const TGUID tiers = Tiers(1);
    const TGUID doc = DocMontants(cat, 1, tiers, 10, 0), source = Document(cat, 1);
    TFrDocEssai *f = Ouvrir(cat, doc);
    TInfoDocTransfert s;
    s.Code = source;
    // Two entries are placed beforehand so that leftovers show. Cancelling must leave 0 and
    // confirming must leave 1; a selection appended to the old list would give 3.
    f->InfoParams()->SetCodefacts(QList<TInfoDocTransfert>{s, s});
    // The cancelled round runs first, while the two preset entries are still there, so it proves
    // that they are dropped even when nothing is chosen.
    for (const bool ok : {false, true}) {
        QMap<QString, QVariant> champs;
        int typeOper = 0;
        RepondreAuDialogue([&](TFoBase *d) {
            champs = ParamsListe(d)->Champs;
            typeOper = d->InfoParams()->TypeOper().value_or(0);
            ParamsListe(d)->SetSelectedCode({s});
            d->SetModalResult(ok ? mrOk : mrCancel);
        });
        f->GetListDocForImport(29);
        EXPECT_EQ(typeOper, 29);
        // Ouvrir passes no third party, so the filter the list receives can only come from the
        // document that was loaded.
        EXPECT_EQ(champs.value(QStringLiteral("CodeCli")).toString(), GuidToText(tiers));
        EXPECT_EQ(f->InfoParams()->Codefacts().size(), ok ? 1 : 0);
    }
}

TEST_F(DocCommandesTest, ThePaymentScheduleIsOfferedForARemainderAboveOne) {
    const TGUID cat = Categorie(1);
    const TGUID sans = Categorie(1);
    const TGUID ech = AvecEcheancier(cat);
    const TGUID tiers = Tiers(1);
    // The remainder is ttc - paye and must exceed 1: 101 - 100 = 1 offers nothing, 101.5 - 100 =
    // 1.5 does. A linked schedule is offered even at 0, so that it can still be reached, and a
    // remainder of 500 is not enough when the category has no schedule category attached.
    struct Cas {
        const char *nom;
        TGUID categorie;
        double ttc, paye;
        bool lie; // a live schedule is linked to the document
        bool attendu;
    } cas[] = {
        {"reste 1", cat, 101, 100, false, false},
        {"reste 1,5", cat, 101.5, 100, false, true},
        {"soldé mais échéancier lié", cat, 100, 100, true, true},
        {"catégorie sans échéancier", sans, 500, 0, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID doc = DocMontants(c.categorie, 1, tiers, c.ttc, c.paye);
        // Stays empty when the case has no link, and is then the value expected from
        // CodeFactEcheancier.
        TGUID echeancier;
        if (c.lie) {
            echeancier = Document(ech, 19);
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) "
                               "values (:copie, :colle)"),
                true);
            // The direction matters: the document is the copie side of the link and the schedule
            // is the colle side.
            q->ParamByName(QStringLiteral("copie"))->SetAsGuid(doc);
            q->ParamByName(QStringLiteral("colle"))->SetAsGuid(echeancier);
            q->Execute();
        }
        TFrDocEssai *f = Ouvrir(c.categorie, doc);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->EcheancierPossible(), c.attendu);
        EXPECT_EQ(f->CodeFactEcheancier, echeancier);
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmBtEcheancier"))->Visible(), c.attendu);
        delete window.data();
    }
}

TEST_F(DocCommandesTest, TheScheduleOfANewDocumentSavesItFirstAndNothingOpensWhenTheSaveIsRefused) {
    const TGUID cat = Categorie(1);
    const TGUID ech = AvecEcheancier(cat);
    const TGUID tiers = Tiers(1);
    Exec("insert into magazin (id, nom) values (gen_random_uuid(), '00 central')");
    // The third party is set both in the parameters and in the header, which must be in edit mode
    // before a field is assigned. The modified flag makes the document one that the user has
    // changed and that therefore has something to save.
    auto nouveauDocument = [&] {
        TFrDocEssai *f = Ouvrir(cat);
        f->InfoParams()->SetCodeCli(tiers);
        TKvPgDataSet *entete = f->ModFact()->Facture();
        entete->Edit();
        f->ModFact()->SetGuidField(entete, QStringLiteral("codecli_id"), tiers);
        f->SetModifiedByUser(true);
        return f;
    };
    // Searches the application's top-level windows for document editors, leaving out the one under
    // test, so what remains is what the command opened.
    auto documentsOuverts = [&] {
        QList<TfoCustomDocument *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<TfoCustomDocument *>(w); d && d != window.data())
                r << d;
        return r;
    };
    // Refused: the document date lies before the exercise.
    TFrDocEssai *f = nouveauDocument();
    // The exercise start belongs to the session, not to the document. It is kept here and put back
    // before the second half, otherwise the save expected to succeed would be refused for the same
    // reason.
    const TDateTime debut = InfoUserDossier()->ExerciceDatePeriode().FDateDebPeriodeExercice;
    InfoUserDossier()->ExerciceDatePeriode().FDateDebPeriodeExercice = DateTime::Now() + 10;
    try {
        f->btEcheancierClick();
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("est inférieure à la date début de l'éxercice")));
    }
    // A refused save has to leave the document new and stop the command before it opens a
    // schedule.
    EXPECT_TRUE(f->InfoParams()->IsNewDoc());
    EXPECT_TRUE(documentsOuverts().isEmpty());
    InfoUserDossier()->ExerciceDatePeriode().FDateDebPeriodeExercice = debut;
    delete window.data();

    f = nouveauDocument();
    f->btEcheancierClick();
    // The schedule refers to its source by id, so the document must have been saved by the time
    // the schedule opens; the same id is then expected as the single entry of its Codefacts.
    ASSERT_FALSE(f->InfoParams()->IsNewDoc());
    const QList<TfoCustomDocument *> ouverts = documentsOuverts();
    ASSERT_EQ(ouverts.size(), 1);
    TDocInfoParams *p = ouverts.first()->InfoParams();
    EXPECT_EQ(p->CodeCat(), ech);
    EXPECT_EQ(p->CodeCli(), tiers);
    ASSERT_EQ(p->Codefacts().size(), 1);
    EXPECT_EQ(p->Codefacts().first().Code, f->InfoParams()->Id());
    // TearDown deletes only window, so the schedule editor opened by the command is deleted here.
    delete ouverts.first();
}

TEST_F(DocCommandesTest, DocumentScheduleIsTheOneWhoseDueDatesPointToTheDocument) {
    const TGUID cat = Categorie(1), ech = Categorie(19);
    const TGUID doc = Document(cat, 1), echeancier = Document(ech, 19), supprime = Document(ech, 19);
    auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into echeances (codefact_id, codefactcolle_id, "
                                                  "datesuppression) values (:e, :d, :s)"),
                                   true);
    // In a due date row, codefact_id is the schedule and codefactcolle_id the document it is for.
    // This first row carries a deletion date and must be ignored.
    q->ParamByName(QStringLiteral("e"))->SetAsGuid(supprime);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
    q->ParamByName(QStringLiteral("s"))->SetAsDateTime(DateTime::Now());
    q->Execute();
    TFrDocEssai *f = Ouvrir(cat, doc);
    EXPECT_TRUE(f->DocumentEcheancier().IsEmpty());
    // The same query runs again with the parameter d unchanged, adding a live row beside the
    // deleted one. The frame is not reopened, so DocumentEcheancier has to read the database at
    // the time of the call.
    q->ParamByName(QStringLiteral("e"))->SetAsGuid(echeancier);
    q->ParamByName(QStringLiteral("s"))->Clear();
    q->Execute();
    EXPECT_EQ(f->DocumentEcheancier(), echeancier);
    delete window.data();
    EXPECT_TRUE(Ouvrir(cat)->DocumentEcheancier().IsEmpty());
}

TEST_F(DocCommandesTest, TheHistoryToggleItsCountAndItsUnavailableState) {
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(cat, 1);
    Exec("delete from journal"); // the history is the three rows below, not the creation just logged
    for (int i = 0; i < 3; ++i) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into journal (uidtable, description) values (:d, 'modif')"), true);
        q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        q->Execute();
    }
    // A new document has no history.
    TFrDocEssai *f = Ouvrir(cat);
    f->btHistoriqueClick();
    EXPECT_FALSE(f->grpJournal()->Visible());
    delete window.data();

    f = Ouvrir(cat, doc);
    TBarItem *bouton = f->BarItem(QStringLiteral("btHistorique"));
    // The normal hint is kept because the failure below replaces it, and the last check expects it
    // back after a successful reload.
    const QString conseil = bouton->Hint();
    f->btHistoriqueClick();
    EXPECT_TRUE(f->grpJournal()->Visible());
    EXPECT_EQ(bouton->Caption(), QStringLiteral("Historique (3)"));
    f->btHistoriqueClick();
    EXPECT_FALSE(f->grpJournal()->Visible());

    // A history that cannot be read: unavailable, and the next click tries again.
    TErreursEnregistrees erreurs;
    // Renaming the table makes the read fail for real. The checks before the reverse rename are
    // EXPECT, which do not leave the test, so a failed one still lets the table get its name back.
    ExecAdmin("alter table journal rename to journal_absent");
    f->ChargerHistorique(doc);
    EXPECT_EQ(bouton->Caption(), QStringLiteral("Historique indisponible"));
    EXPECT_EQ(bouton->Hint(), QStringLiteral("Impossible de charger l'historique. Cliquez pour réessayer."));
    EXPECT_FALSE(f->LayoutItem(QStringLiteral("itmGridJournal"))->Visible());
    // The failure is reported once and does not escape as an exception; the button's caption and
    // hint tell the user.
    EXPECT_EQ(erreurs.Rapports.size(), 1);
    ExecAdmin("alter table journal_absent rename to journal");
    f->btHistoriqueClick(); // the grid item is hidden: the group is shown and loaded
    EXPECT_TRUE(f->grpJournal()->Visible());
    EXPECT_EQ(bouton->Caption(), QStringLiteral("Historique (3)"));
    EXPECT_EQ(bouton->Hint(), conseil);
}

TEST_F(DocCommandesTest, AjusterProposesANewNumberOnlyForANewDocument) {
    const TGUID cat = Categorie(1);
    // There is no where clause, so the format applies to every category in the table, including
    // cat.
    Exec("update catfacture set fmtcode = 'FV#####'");
    const TGUID doc = Document(cat, 1, false, "MANUEL");
    TFrDocEssai *f = Ouvrir(cat, doc);
    f->btAjusterNumFactClick();
    EXPECT_EQ(f->GetNumDoc(), QStringLiteral("MANUEL"));
    EXPECT_FALSE(f->DocModified());
    delete window.data();

    f = Ouvrir(cat);
    const QString propose = f->GetNumDoc();
    // Puts the editor in the state left by a number typed by hand: automatic numbering off and
    // another text in the field. The command must undo both.
    f->ModFact()->FautoNumfact = false;
    f->Numfact()->SetEditValue(QStringLiteral("TAPE"));
    f->btAjusterNumFactClick();
    EXPECT_TRUE(f->ModFact()->FautoNumfact);
    // Nothing was saved in between, so the proposal is the same number as at opening. The counter
    // field stays null, which shows that proposing a number does not record one in the header.
    EXPECT_EQ(f->GetNumDoc(), propose);
    EXPECT_TRUE(f->ModFact()->Facture()->FieldByName(QStringLiteral("numfactcompteur"))->IsNull());
}

TEST_F(DocCommandesTest, CommandsWhoseWindowOrServiceIsNotInTheProgramSaySo) {
    const TGUID cat = Categorie(1);
    const TGUID tiers = Tiers(1);
    const TGUID doc = DocMontants(cat, 1, tiers, 10, 0);
    TFrDocEssai *f = Ouvrir(cat, doc);
    // The services are global to the program, so they are emptied to be sure that none is
    // installed when the commands run.
    ServicesDocuments() = {};
    struct Cas {
        const char *nom;
        std::function<void()> commande;
        QString fonction;
    } cas[] = {
        {"fiche tiers", [f] { f->btFicheTiersClick(); }, QStringLiteral("Fiche tièrs")},
        {"compte tiers", [f] { f->btCompteCliClick(); }, QStringLiteral("Compte tièrs")},
        {"liaisons", [f] { f->btLiaisonDocClick(); }, QStringLiteral("Liaison document")},
        {"csv", [f] { f->btcsvClick(); }, QStringLiteral("Csv")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Prompts accumulate over the loop, so each command is judged by the growth of the list:
        // exactly one more, and its text must name the missing function.
        const int avant = prompts.Asked().size();
        c.commande();
        ASSERT_EQ(prompts.Asked().size(), avant + 1);
        EXPECT_EQ(prompts.Asked().last().Text, TexteFonctionnaliteEnMigration(c.fonction));
    }
    // Installed, the record of the third party opens on the document's third party and a
    // confirmed record refreshes the document.
    TGUID ouvert;
    ServicesDocuments().FicheClientEdit = [&](const TGUID &id) {
        ouvert = id;
        return true;
    };
    // Drops the notices recorded so far, so that the comparison below sees just the one sent after
    // the confirmed record.
    f->changes.clear();
    f->BoutonFiche(QStringLiteral("btFicheTiers"))->click();
    EXPECT_EQ(ouvert, tiers);
    EXPECT_EQ(f->changes, QList<TChangeVertical>{MCV_CODECLI});
    // The installed callback refers to the local variable ouvert and must not outlive this test.
    ServicesDocuments() = {};
}

TEST_F(DocCommandesTest, APaymentForAnUnsavedDocumentIsRefusedWithTheInformationBox) {
    const TGUID cat = Categorie(1);
    TFrDocEssai *f = Ouvrir(cat);
    f->btReglTiersClick();
    // The count covers the opening too, so it also shows that opening a new document asks nothing.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Text,
              QStringLiteral("Enregistrez d'abord le document : un règlement ne peut être rattaché qu'à un "
                             "document enregistré."));
}
