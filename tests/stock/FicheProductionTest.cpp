// The production record against a real dossier, offscreen: the save that every action needs,
// the numbering, links of documents and compositions, the distribution rule, deletion and the
// new documents made from the record.

#include "stock/FicheProduction.h"

#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "tests/stock/ProductionFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableView>

using namespace production_essai;

namespace {

// Stands in for the card's pickers and for the windows it opens. The pickers answer from lists
// that the test fills beforehand, and each opening is only recorded, so no dialog blocks an
// offscreen run.
class TFrFicheEssai : public TFrKvFicheProduction {
public:
    using TFrKvFicheProduction::TFrKvFicheProduction;
    QList<TGUID> CompositionsChoisies, DocumentsChoisis;
    // AvecSources tells a null source list from an empty one; Sources alone is empty in both
    // cases.
    struct TNouveau {
        TGUID Cat;
        bool AvecSources = false;
        QList<TGUID> Sources;
    };
    QList<TNouveau> Nouveaux;
    QList<TGUID> Ouverts, Repartitions;
    // Both pickers add to this one counter, so 0 means that neither was reached.
    int Choix = 0;

protected:
    QList<TGUID> ChoisirCompositions() override {
        ++Choix;
        return CompositionsChoisies;
    }
    QList<TGUID> ChoisirDocumentsProduction() override {
        ++Choix;
        return DocumentsChoisis;
    }
    // The codes are copied out of ASources, so a test can read them once the caller's list is
    // gone.
    void NouveauDocument(const TGUID &ACodeCat, const QList<TInfoDocTransfert> *ASources) override {
        TNouveau n{ACodeCat, ASources != nullptr, {}};
        if (ASources)
            for (const TInfoDocTransfert &d : *ASources)
                n.Sources << d.Code;
        Nouveaux << n;
    }
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    void OuvrirRepartition(const TGUID &AProd) override { Repartitions << AProd; }
};

// The window builds its frame from the class returned here, which is what makes the static_cast in
// Ouvrir valid.
class TFoFicheEssai : public TFoKvFicheProduction {
public:
    using TFoKvFicheProduction::TFoKvFicheProduction;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheEssai>();
    }
};

const QString Manquant = QStringLiteral("Titre de la production manquant");

} // namespace

class FicheProduction : public ProductionFixture {
protected:
    // A null AId leaves the id unset and opens a new record; a null ACat leaves the category
    // unset. The frame returned lives inside its window, so it must not be used once that window
    // is deleted.
    TFrFicheEssai *Ouvrir(const char *AId, const char *ACat = Blocs) {
        TFicheProductionInfoParams p;
        if (AId)
            p.SetId(G(AId));
        if (ACat)
            p.SetCodeCat(G(ACat));
        auto *w = TFoBase::Create<TFoFicheEssai>(nullptr, &p, false,
                                                 InfoParamsClassOf<TFicheProductionInfoParams>());
        fenetres << w;
        return static_cast<TFrFicheEssai *>(w->GetFrame());
    }
    // The title goes in as key events on the focused editor, as a user would type it, which turns
    // ModifiedByUser on. Selecting everything first makes the new text replace the old one.
    static void Taper(TFrFicheEssai *f, const QString &ATitre) {
        f->Designation()->setFocus();
        f->Designation()->selectAll();
        QTest::keyClicks(f->Designation(), ATitre);
    }
    // Deletion only stamps datesuppression, so a deleted record keeps its row and has to be
    // filtered out here.
    int Fiches() {
        return Nombre(QStringLiteral("SELECT count(*) FROM production WHERE datesuppression IS NULL"));
    }
    // Counts live links to one document over all productions, so a second link to the same
    // document would show as 2.
    int Liens(const char *ADoc) {
        return Nombre(QStringLiteral("SELECT count(*) FROM lien_production_fact WHERE codefact_id = '%1' "
                                     "AND datesuppression IS NULL")
                          .arg(GuidToText(G(ADoc))));
    }
};

// Each action must first save the record, and the save is refused for want of a title. Every round
// expects exactly one more message and no effect behind it: no link, no new document, no
// allocation, no picker.
TEST_F(FicheProduction, ActionsOnANewRecordWithoutTitleSaveNothingAndRunNothing) {
    const struct {
        const char *nom;
        std::function<void(TFrFicheEssai *)> agir;
    } actions[] = {
        {"new production document", [](TFrFicheEssai *f) { f->btAddDocProductionClick(); }},
        {"new charge document", [](TFrFicheEssai *f) { f->btAddDocChargeProdClick(); }},
        {"import", [](TFrFicheEssai *f) { f->btImporterClick(); }},
        {"unlink", [](TFrFicheEssai *f) { f->btSupLienDocClick(); }},
        {"allocation", [](TFrFicheEssai *f) { f->btDistribChargeprodClick(); }},
        {"add compositions",
         [](TFrFicheEssai *f) {
             // A composition is selected first, so that the missing title and not an empty
             // selection is what stops the addition.
             f->ListeCompositions()->item(0)->setSelected(true);
             f->AjouterCompositions();
         }},
        {"print", [](TFrFicheEssai *f) { EXPECT_FALSE(f->VerifierEtEnregistrer()); }},
    };
    // An untouched new record reports no user change, yet the action must still ask for the save.
    // In the touched round the three spaces count as a change but not as a title.
    for (bool touchee : {false, true}) {
        for (const auto &a : actions) {
            SCOPED_TRACE(std::string(a.nom) + (touchee ? " (touched)" : ""));
            TFrFicheEssai *f = Ouvrir(nullptr);
            if (touchee)
                Taper(f, QStringLiteral("   "));
            EXPECT_EQ(f->ModifiedByUser(), touchee);
            // Gives the import something to link, so the unchanged counts below show that it never
            // got that far.
            f->DocumentsChoisis = {G(P3)};
            // Prompts pile up from one round to the next, so only the difference is compared.
            const int avant = int(prompts.Asked().size());
            a.agir(f);
            ASSERT_EQ(int(prompts.Asked().size()), avant + 1);
            EXPECT_EQ(prompts.Asked().last().Text, Manquant);
            // The one record is the production already in the fixture; a saved draft would make 2.
            EXPECT_EQ(Fiches(), 1);
            EXPECT_TRUE(f->Nouveaux.isEmpty());
            EXPECT_TRUE(f->Repartitions.isEmpty());
            EXPECT_EQ(f->Choix, 0);
            // Without a filter on datesuppression, this also catches a link that was added and
            // then withdrawn.
            EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM lien_prod_compos")), 1);
        }
    }
}

TEST_F(FicheProduction, ANewRecordDrawsOneNumberAtItsFirstSave) {
    TFrFicheEssai *f = Ouvrir(nullptr);
    EXPECT_EQ(f->NumProd()->Text(), QStringLiteral("PR-002")) << "PR-001 is taken; the counter is only read";
    EXPECT_TRUE(f->AutoNumProd());
    // The number on display is a preview: opening the card leaves no row in the counter table.
    EXPECT_EQ(Texte(QStringLiteral("SELECT count(*) FROM compteur_code")), QStringLiteral("0"));
    Taper(f, QStringLiteral("Run deux"));
    ASSERT_TRUE(f->VerifierEtEnregistrer())
        << (prompts.Asked().isEmpty() ? std::string("-") : prompts.Asked().last().Text.toStdString());
    // The first save puts the new id into the card's parameters, and AutoNumProd goes off so that
    // later saves keep the number.
    const TGUID id = f->GetInfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_FALSE(f->AutoNumProd());
    Taper(f, QStringLiteral("Run deux bis"));
    ASSERT_TRUE(f->SauverFiche());
    // Reads every production except PR-001. A single line with the second title shows that the
    // second save updated the row instead of inserting another.
    EXPECT_EQ(
        Colonne(QStringLiteral("SELECT numprod || ' ' || designation || ' ' || codeperiode_id::text FROM "
                               "production WHERE numprod <> 'PR-001'")),
        QStringList{QStringLiteral("PR-002 Run deux bis 00000000-0000-7000-8000-000000002026")});
    // Two saves but a single draw: the counter stands at 2, so the next new card offers PR-003.
    EXPECT_EQ(Texte(QStringLiteral("SELECT max(valeur) FROM compteur_code")), QStringLiteral("2"));
    EXPECT_EQ(Ouvrir(nullptr)->NumProd()->Text(), QStringLiteral("PR-003"));
}

TEST_F(FicheProduction, TheNumberButtonMakesTheNextSaveDrawAgain) {
    TFrFicheEssai *f = Ouvrir(R1);
    EXPECT_EQ(f->NumProd()->Text(), QStringLiteral("PR-001"));
    EXPECT_FALSE(f->AutoNumProd());
    // The button only turns automatic numbering back on and marks the card as modified; the number
    // itself is drawn by SauverFiche. The record's own PR-001 still counts as taken, hence PR-002.
    f->NumBailPropertiesButtonClick();
    EXPECT_TRUE(f->AutoNumProd());
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Texte(QStringLiteral("SELECT numprod FROM production WHERE id = '%1'").arg(GuidToText(G(R1)))),
              QStringLiteral("PR-002"));
    EXPECT_FALSE(f->AutoNumProd());
}

TEST_F(FicheProduction, LinkingTwiceAddsNothingAndImportLinksWhatWasChosen) {
    TFrFicheEssai *f = Ouvrir(R1);
    f->LierDocument(G(P3));
    f->LierDocument(G(P3));
    EXPECT_EQ(Liens(P3), 1);
    // P1 is already linked to this record and P3 has just been, so the import must pass over both.
    f->DocumentsChoisis = {G(P1), G(P3)};
    f->btImporterClick();
    EXPECT_EQ(Liens(P1), 1);
    EXPECT_EQ(Liens(P3), 1);
    // Three documents were linked at the opening, and P3 makes four; a duplicate link would give
    // more.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 4);
    // Reporting a document as saved goes through linking too, and must not link it a second time.
    f->DocumentEnregistre(G(P3));
    EXPECT_EQ(Liens(P3), 1);
}

TEST_F(FicheProduction, UnlinkingEveryCheckedDocumentClearsTheCharges) {
    TFrFicheEssai *f = Ouvrir(R1);
    f->view()->DataController()->SelectAll();
    // Answers are used in order: No leaves the links alone, Yes removes them on the second click.
    prompts.Add(TPromptResult::No);
    f->btSupLienDocClick();
    EXPECT_EQ(Liens(P1), 1) << "declined";
    prompts.Add(TPromptResult::Yes);
    f->btSupLienDocClick();
    const int n = int(prompts.Asked().size());
    // The last two prompts are the accepted question and the closing message; the declined
    // question comes before them. The 3 in the text is the number of rows checked.
    EXPECT_EQ(prompts.Asked()[n - 2].Text,
              QStringLiteral("Attention suppression des 3 liaisons documents\r\nConfirmer S.V.P..."));
    EXPECT_EQ(prompts.Asked()[n - 1].Text, QStringLiteral("Opération terminée avec succès"));
    EXPECT_EQ(
        Nombre(QStringLiteral("SELECT count(*) FROM lien_production_fact WHERE datesuppression IS NULL")), 0);
    // The lines carried 40 of charges in all while the documents were linked; removing the links
    // brings them back to zero.
    EXPECT_EQ(Texte(QStringLiteral("SELECT sum(chargeglobale) FROM listfacture")), QStringLiteral("0"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
}

TEST_F(FicheProduction, AvailableCompositionsComeFromTheCategoryOrTheLinkSettings) {
    // A category with neither compositions of its own nor link settings, for the case that must
    // offer nothing.
    Exec(QStringLiteral("INSERT INTO catproduction (id, categorie, fmtcode) VALUES "
                        "('00000000-0000-7000-8008-000000000003', 'Nue', 'N-###')"));
    const struct {
        const char *nom;
        const char *fiche;
        const char *cat;
        QStringList compositions;
    } cas[] = {
        {"by category, the linked one left out", R1, nullptr, {"Compo mortier"}},
        {"by the link settings of the production category", nullptr, SansCompos, {"Compo B"}},
        {"neither", nullptr, "{00000000-0000-7000-8008-000000000003}", {}},
    };
    // R1 is opened by its id alone, while the other two cases are new records opened on a
    // category.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrFicheEssai *f = Ouvrir(c.fiche, c.cat);
        QStringList r;
        for (int i = 0; i < f->ListeCompositions()->count(); ++i)
            r << f->ListeCompositions()->item(i)->text();
        EXPECT_EQ(r, c.compositions);
        // The list and Compositions() have to keep the same length, whatever the category offers.
        EXPECT_EQ(f->Compositions().size(), r.size());
    }
}

TEST_F(FicheProduction, AddingCompositionsSavesFirstRemovingThemDoesNot) {
    TFrFicheEssai *f = Ouvrir(R1);
    // The title stays unsaved on purpose: whether it has reached the database tells which of the
    // two actions saves the card.
    Taper(f, QStringLiteral("Run renomme"));
    prompts.Add(TPromptResult::Yes);
    f->RetirerCompositions();
    EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM lien_prod_compos WHERE datesuppression IS NULL")),
              0);
    EXPECT_TRUE(f->ModifiedByUser()) << "the record was not saved";
    EXPECT_EQ(Texte(QStringLiteral("SELECT designation FROM production")), QStringLiteral("Run un"));
    EXPECT_EQ(prompts.Asked().first().Text,
              QStringLiteral("Retirer 1 composition de la fiche\r\nConfirmer S.V.P..."));
    // The composition just removed is on offer again, beside the one that was never linked: 1 + 1
    // = 2.
    ASSERT_EQ(f->ListeCompositions()->count(), 2);

    f->ListeCompositions()->item(0)->setSelected(true);
    f->ListeCompositions()->item(1)->setSelected(true);
    // Adding needs a saved record, so the pending title is written on the way.
    f->AjouterCompositions();
    EXPECT_EQ(Texte(QStringLiteral("SELECT designation FROM production")), QStringLiteral("Run renomme"));
    EXPECT_EQ(Colonne(QStringLiteral("SELECT f.numfact FROM lien_prod_compos l JOIN facture f ON f.id = "
                                     "l.codecompos_id WHERE l.datesuppression IS NULL ORDER BY 1")),
              (QStringList{"K-1", "K-2"}));
    EXPECT_EQ(f->ListeCompositions()->count(), 0);
    EXPECT_EQ(f->viewcompos()->DataController()->RecordCount(), 2);
}

TEST_F(FicheProduction, DeletionIsRefusedWhileDocumentsAreLinked) {
    TFrFicheEssai *f = Ouvrir(R1);
    // No answer is scripted, because the refusal comes before any question.
    f->btSupprimerClick();
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Cette fiche a des documents liés : retirez d'abord les liaisons"));
    EXPECT_EQ(Fiches(), 1);

    // The links are ended directly in the database, and the card is opened again to read the new
    // state.
    Exec(QStringLiteral("UPDATE lien_production_fact SET datesuppression = now()"));
    f = Ouvrir(R1);
    prompts.Add(TPromptResult::Yes);
    f->btSupprimerClick();
    EXPECT_EQ(Fiches(), 0);
    EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM lien_prod_compos WHERE datesuppression IS NULL")),
              0)
        << "its composition links go with it";
}

TEST_F(FicheProduction, ANewRuleTakesEffectAtTheNextSaveOnly) {
    TFrFicheEssai *f = Ouvrir(R1);
    f->ModeCalDistribCharge()->SetItemIndex(1);
    EXPECT_TRUE(f->ModeCalculModifie());
    // Closing without saving drops the new rule: neither the stored mode nor the charges have
    // moved.
    delete f->HostWindow();
    EXPECT_EQ(Texte(QStringLiteral("SELECT modecalcul FROM production")), QStringLiteral("0"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT sum(chargeglobale) FROM listfacture")), QStringLiteral("40"));

    f = Ouvrir(R1);
    f->ModeCalDistribCharge()->SetItemIndex(1);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_FALSE(f->ModeCalculModifie());
    EXPECT_EQ(Texte(QStringLiteral("SELECT modecalcul FROM production")), QStringLiteral("1"));
    // The new rule shares out the same total: 13.33 + 20 + 6.67 = 40, with nothing on the fourth
    // line.
    EXPECT_EQ(
        Colonne(QStringLiteral("SELECT chargeglobale::text FROM listfacture WHERE typex = 9 ORDER BY id")),
        (QStringList{"13.33", "20", "6.67", "0"}));
}

TEST_F(FicheProduction, NewProductionDocumentsStartFromTheChosenCompositions) {
    const struct {
        const char *nom;
        TPromptResult reponse;
        bool nouveau;
        QList<TGUID> sources;
        int choix;
    } cas[] = {
        {"the record's compositions", TPromptResult::Yes, true, {G(K1)}, 0},
        {"chosen in the list", TPromptResult::No, true, {G(K3)}, 1},
        {"cancelled", TPromptResult::Cancel, false, {}, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrFicheEssai *f = Ouvrir(R1);
        // The picker's answer is ready in all three cases, so K3 may appear only where the picker
        // was really asked.
        f->CompositionsChoisies = {G(K3)};
        prompts.Add(c.reponse);
        f->btAddDocProductionClick();
        EXPECT_EQ(f->Choix, c.choix);
        // Stops the test here on a wrong count, since the lines below read the first element.
        ASSERT_EQ(f->Nouveaux.size(), c.nouveau ? 1 : 0);
        if (c.nouveau) {
            EXPECT_EQ(f->Nouveaux[0].Cat, G(CatProd));
            EXPECT_EQ(f->Nouveaux[0].Sources, c.sources);
        }
    }
    TFrFicheEssai *f = Ouvrir(R1);
    // A charge document asks no question and passes a null source list, not an empty one.
    f->btAddDocChargeProdClick();
    ASSERT_EQ(f->Nouveaux.size(), 1);
    EXPECT_EQ(f->Nouveaux[0].Cat, G(CatCharge));
    EXPECT_FALSE(f->Nouveaux[0].AvecSources);
    f->btDistribChargeprodClick();
    EXPECT_EQ(f->Repartitions, QList<TGUID>{G(R1)});
    EXPECT_EQ(f->ParametresImpression(),
              QStringList{QStringLiteral("CODEPROD={00000000-0000-7000-8009-000000000001}")});
}

TEST_F(FicheProduction, DeferredCommandsRunOnceAfterTheEventAndDeleteRemovesCompositions) {
    TFrFicheEssai *f = Ouvrir(R1);
    Taper(f, QStringLiteral("Run valide"));
    // Posting the same command twice must neither save at once nor disturb the result.
    f->PosterCommande(TFrKvFicheProduction::WM_VALIDER);
    f->PosterCommande(TFrKvFicheProduction::WM_VALIDER);
    EXPECT_EQ(Texte(QStringLiteral("SELECT designation FROM production")), QStringLiteral("Run un"))
        << "nothing before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(Texte(QStringLiteral("SELECT designation FROM production")), QStringLiteral("Run valide"));
    EXPECT_FALSE(f->ModifiedByUser());

    f = Ouvrir(R1);
    prompts.Add(TPromptResult::Yes);
    // The Delete key in the compositions grid leads to the same question as RetirerCompositions.
    // As it is the first prompt of the test, the deferred save before it asked nothing.
    QTest::keyClick(f->viewcompos()->Table(), Qt::Key_Delete);
    EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM lien_prod_compos WHERE datesuppression IS NULL")),
              0);
    EXPECT_EQ(prompts.Asked().first().Text,
              QStringLiteral("Retirer 1 composition de la fiche\r\nConfirmer S.V.P..."));
}
