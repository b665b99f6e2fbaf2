#include "framework/documents/FrBaseDocument.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InterfaceShell.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/framework/DocFrameFixture.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {

// A document window whose frame is an ordinary record frame.
class TFrFicheSimple : public TFrBaseFiche {
public:
    explicit TFrFicheSimple(QWidget *o) : TFrBaseFiche(o) {}
    void Actualiser(const TGUID &) override {}
};
class TfoDocSansDoc : public TfoCustomDocument {
public:
    using TfoCustomDocument::TfoCustomDocument;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheSimple>();
    }
};

class FrBaseDocTest : public DocFrameFixture {};

// --- loading ---

TEST_F(FrBaseDocTest, ANewDocumentIsModifiedWhileLoadingAndCleanAfterTheLoop) {
    TFrDocEssai *f = Ouvrir(Categorie(1), TGUID(), false);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Nouveau"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->recus.value(TFrBaseDoc::WM_RAZMODIFICATION), 1);
    EXPECT_FALSE(f->flgDataChg());
}

TEST_F(FrBaseDocTest, ARestoredDocumentStaysModifiedAndALinkedChargeIsNeverMarked) {
    TFrDocEssai *f = Ouvrir(Categorie(1), TGUID(), false);
    f->FRecoverySourceFile = QStringLiteral("copie.json");
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->ModifiedByUser());
    delete window.data();

    gChargeLie = true;
    TFrDocEssai *charge = Ouvrir(Categorie(15), TGUID(), false);
    EXPECT_FALSE(charge->ModifiedByUser());
    EXPECT_EQ(charge->GetAttribDra(), 2);
}

TEST_F(FrBaseDocTest, DateOnlyForANewDocumentOfACategoryWithoutTime) {
    const TGUID cat = Categorie(1, true);
    TFrDocEssai *f = Ouvrir(cat);
    EXPECT_EQ(f->DateOper()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    delete window.data();
    f = Ouvrir(cat, Document(cat, 1));
    EXPECT_EQ(f->DateOper()->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    EXPECT_EQ(f->GetAttribDra(), 2);
}

TEST_F(FrBaseDocTest, TwoPrintClicksQueueOneCommand) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    f->BarItem(QStringLiteral("btPrint"))->Click();
    f->BarItem(QStringLiteral("btPrint"))->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->recus.value(TFrBaseDoc::WM_IMPRIMER), 1);
}

TEST_F(FrBaseDocTest, AFailedLoadLowersTheCounterAndPropagates) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    f->InfoParams()->SetId(TGUID::New());
    EXPECT_THROW(f->Actualiser(), Exception);
    EXPECT_FALSE(f->flgDataChg());
    EXPECT_FALSE(f->ModifiedByUser()); // an existing document is not marked by the failed load
}

// --- lists and handlers ---

TEST_F(FrBaseDocTest, EmptyParametersTakeTheFirstPaymentModeByNameAndTheDepotStaysEmpty) {
    Reglement("Virement");
    const TGUID premier = Reglement("Chèque");
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_EQ(f->InfoParams()->Codereglement(), premier);
    EXPECT_EQ(Entete(f, "codereglement_id"), premier);
    EXPECT_TRUE(f->InfoParams()->ArtDepot().IsEmpty());
    EXPECT_TRUE(f->SupportDepot(false));
}

TEST_F(FrBaseDocTest, ListsApplyByKind) {
    struct Cas {
        int typex;
        bool regl, tarif, depot, stock;
    };
    const Cas cas[] = {
        {1, true, true, true, true},
        {8, false, false, true, true},
        {13, true, false, false, false},
        {19, false, false, false, false},
    };
    for (const Cas &c : cas) {
        TFrDocEssai *f = Ouvrir(Categorie(c.typex));
        SCOPED_TRACE(c.typex);
        EXPECT_EQ(f->SupportModeReglement(false), c.regl);
        EXPECT_EQ(f->SupportTarif(false), c.tarif);
        EXPECT_EQ(f->SupportDepot(false), c.depot);
        EXPECT_EQ(f->SupportCatStock(false), c.stock);
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, RepresentativeClearAndANonGuidCommercialWriteNull) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("coderep_id"), TGUID::New());
    f->RepresentantPropertiesButtonClick(f->Representant(), 1);
    EXPECT_TRUE(Entete(f, "coderep_id").IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());

    f->RazModification();
    f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("commercial_id"), TGUID::New());
    f->Commerciale()->Properties().KeyFieldValue = QStringLiteral("pas un guid");
    f->CommercialePropertiesSelectRecord();
    EXPECT_TRUE(Entete(f, "commercial_id").IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());
}

TEST_F(FrBaseDocTest, ATypedNumberIsNoLongerReproposedWhenTheDateChanges) {
    TFrDocEssai *f = Ouvrir(Categorie(1, true));
    TKvPgDataSet *h = f->ModFact()->Facture();
    h->FieldByName(QStringLiteral("NUMFACT"))->SetAsString(QStringLiteral("MANUEL"));
    f->NumfactPropertiesEditValueChanged(f->Numfact());
    EXPECT_FALSE(f->ModFact()->FautoNumfact);
    f->DateOper()->SetDate(h->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime() + 1.5);
    f->DateOperPropertiesEditValueChanged(f->DateOper());
    EXPECT_EQ(h->FieldByName(QStringLiteral("NUMFACT"))->AsString(), QStringLiteral("MANUEL"));
    const TDateTime d = h->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    EXPECT_EQ(d, std::floor(d)); // cut to the day
    EXPECT_TRUE(f->changes.contains(MCV_DATEFACT));
}

TEST_F(FrBaseDocTest, AStoreChangeRunsOnceAndTheSameStoreChangesNothing) {
    auto magasin = [this](const char *nom) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->Execute();
        return id;
    };
    const TGUID second = magasin("00 second"), premier = magasin("00 premier");
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_EQ(f->InfoParams()->mag(), premier);
    EXPECT_EQ(Entete(f, "mag_id"), premier);

    TKvComboBox *liste = f->Liste(QStringLiteral("Magasin"));
    f->MagasinPropertiesEditValueChanged(liste);
    EXPECT_FALSE(f->changes.contains(MCV_MAGASIN));
    liste->SetItemIndex(liste->findText(QStringLiteral("00 second")));
    EXPECT_EQ(f->changes.count(MCV_MAGASIN), 1);
    EXPECT_EQ(f->InfoParams()->mag(), second);
    EXPECT_EQ(Entete(f, "mag_id"), second);
}

TEST_F(FrBaseDocTest, TheDiscountListFollowsTheCategorysDiscountMode) {
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("insert into catpayrem (id, categorie) values (:id, '00 remise')"), true);
    const TGUID remise = TGUID::New();
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(remise);
    q->Execute();
    struct Cas {
        int mode;
        bool applicable, active;
    };
    for (const Cas &c : {Cas{-1, false, false}, Cas{0, true, true}, Cas{1, true, false}}) {
        SCOPED_TRACE(c.mode);
        TFrDocEssai *f = Ouvrir(Categorie(1, false, c.mode));
        EXPECT_EQ(f->SupportCatRemise(false), c.applicable);
        if (c.applicable) {
            EXPECT_EQ(f->InfoParams()->CatRemise(), remise);
            EXPECT_EQ(f->LayoutItem(QStringLiteral("itmCatRemise"))->Enabled(), c.active);
        }
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, StockAndAccountAnswersAreKeptAfterTheFirstFill) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_TRUE(f->SupportCatCompte(false));
    EXPECT_TRUE(f->SupportCatStock(false)); // the kind decides until the first fill
    EXPECT_TRUE(f->SupportCatStock(true));
    f->InfoParams()->ChangeCat(Categorie(19)); // a kind without either list
    EXPECT_TRUE(f->SupportCatCompte(false));
    EXPECT_TRUE(f->SupportCatStock(false));
}

TEST_F(FrBaseDocTest, TheSalesRepresentativePickerShowsOnlyWhenOneExistsAndItsListRuns) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_FALSE(f->LayoutItem(QStringLiteral("itmCommerciale"))->Visible());
    delete window.data();
    Exec("insert into client (id, codeclient, raisonsociale, typex, iscommercial, observation) values "
         "(gen_random_uuid(), 'E1', 'Karim', 7, true, 'Blida'), (gen_random_uuid(), 'E2', 'Ancien', 7, true, "
         "'')");
    Exec("update client set datesuppression = now() where codeclient = 'E2'");
    f = Ouvrir(Categorie(1));
    EXPECT_TRUE(f->LayoutItem(QStringLiteral("itmCommerciale"))->Visible());
    auto q = TKvPgSql::CreateRead(f->Commerciale()->Properties().SQL.join(QString()), true);
    q->Execute();
    EXPECT_EQ(q->AsString(QStringLiteral("RAISONSOCIALE")), QStringLiteral("Karim"));
    EXPECT_EQ(q->AsString(QStringLiteral("OBSERVATION")), QStringLiteral("Blida"));
    EXPECT_FALSE(q->Next()) << "a deleted representative is not offered";
}

// --- rights, lock and state ---

TEST_F(FrBaseDocTest, StateLabelSaveButtonAndDeleteTipFollowTheDocument) {
    const TGUID cat = Categorie(1);
    TFrDocEssai *f = Ouvrir(cat);
    auto *sauve = static_cast<TBarButton *>(f->BarItem(QStringLiteral("btSauveDoc")));
    EXPECT_EQ(f->EtatSauvegarde(), 0);
    EXPECT_TRUE(sauve->Down());
    EXPECT_FALSE(sauve->Enabled());
    EXPECT_EQ(f->BarItem(QStringLiteral("btEffacer"))->ScreenTip()->Header,
              QStringLiteral("Annuler le nouveau document"));
    f->SetModifiedByUser(true);
    EXPECT_EQ(f->EtatSauvegarde(), 2);
    EXPECT_TRUE(sauve->Enabled());
    delete window.data();

    f = Ouvrir(cat, Document(cat, 1));
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Enregistré"));
    EXPECT_EQ(f->BarItem(QStringLiteral("btEffacer"))->ScreenTip()->Header,
              QStringLiteral("Supprimer le document"));
    EXPECT_EQ(f->BarItem(QStringLiteral("btVerrou"))->Visible(), ivAlways);
    EXPECT_EQ(f->BarItem(QStringLiteral("btDeverrou"))->Visible(), ivNever);

    f->BarItem(QStringLiteral("btVerrou"))->Click(); // locks
    EXPECT_TRUE(f->readonly());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->BarItem(QStringLiteral("btDeverrou"))->Visible(), ivAlways);
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Modifié"));
    EXPECT_TRUE(f->BarItem(QStringLiteral("stEtatDoc"))
                    ->Hint()
                    .endsWith(QStringLiteral("Le verrouillage du document n'est pas encore enregistré.")));

    f->BarItem(QStringLiteral("btDeverrou"))->Click(); // unlocks, past the lock interval too
    EXPECT_FALSE(f->readonly());
    EXPECT_TRUE(f->ModFact()->FVerrouChanged);
    EXPECT_FALSE(f->ModFact()->Facture()->FieldByName(QStringLiteral("VERROU"))->AsBoolean());
    EXPECT_EQ(f->BarItem(QStringLiteral("btVerrou"))->Visible(), ivAlways);
}

TEST_F(FrBaseDocTest, ReadOnlyByRightsLockAndExercise) {
    struct Cas {
        const char *nom;
        uint8_t attrib;
        bool verrou, autreExercice, lecture, boutonsVerrou;
    };
    const Cas cas[] = {
        {"plein droit", 7, false, false, false, true},      {"bit 8", 7 | 8, false, false, true, false},
        {"sans modifier", 1 | 4, false, false, true, true}, {"VERROU", 7, true, false, true, true},
        {"autre exercice", 7, false, true, true, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(1);
        TAccessCompe a = FullAccessCompe();
        a.Attrib = c.attrib;
        group->entries[GuidToText(cat)] = a;
        const TGUID doc = Document(cat, 1, c.verrou);
        if (c.autreExercice)
            periodeSession = TGUID::New();
        TFrDocEssai *f = Ouvrir(cat, doc);
        periodeSession = periode;
        EXPECT_EQ(f->readonly(), c.lecture);
        EXPECT_EQ(window->windowTitle().endsWith(QStringLiteral(" «En lecture seule»")), c.lecture);
        const bool boutons = f->BarItem(QStringLiteral("btVerrou"))->Visible() == ivAlways ||
                             f->BarItem(QStringLiteral("btDeverrou"))->Visible() == ivAlways;
        EXPECT_EQ(boutons, c.boutonsVerrou);
        delete window.data();
    }
    // A new document is never read-only.
    const TGUID cat = Categorie(1);
    TAccessCompe a = FullAccessCompe();
    a.Attrib = 8;
    group->entries[GuidToText(cat)] = a;
    EXPECT_FALSE(Ouvrir(cat)->readonly());
}

// --- the document window and the choice pop-up ---

TEST_F(FrBaseDocTest, ValidatingAWindowWithoutDocumentFrameDoesNothing) {
    window = TFoBase::Create<TfoDocSansDoc>(nullptr, nullptr, false, InfoParamsClassOf<TDocInfoParams>());
    auto *w = static_cast<TfoCustomDocument *>(window.data());
    EXPECT_EQ(w->DocFrame(), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Document"));
    w->btValiderClick();
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST(ChoixItems, OneItemAnswersAtOnceAMenuClosedWithoutChoiceAnswersNothing) {
    const TGUID a = TGUID::New(), b = TGUID::New();
    QList<TGUID> recus;
    auto reponse = [&](const TGUID &g) { recus << g; };

    TChoixItemList un{{QStringLiteral("A"), TGUIDItem(a)}};
    TChoixItems(&un, reponse);
    EXPECT_EQ(recus, QList<TGUID>{a});

    recus.clear();
    TChoixItemList deux{{QStringLiteral("A"), TGUIDItem(a)},
                        {QStringLiteral("texte seul"), std::any()},
                        {QStringLiteral("B"), TGUIDItem(b)}};
    QStringList entrees;
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *x : m->actions())
                entrees << x->text();
            m->actions().last()->trigger();
            m->close();
        }
    });
    TChoixItems(&deux, reponse);
    EXPECT_EQ(entrees, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(recus, QList<TGUID>{b});

    recus.clear();
    QTimer::singleShot(0, [] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            m->close();
    });
    TChoixItems(&deux, reponse);
    EXPECT_TRUE(recus.isEmpty());

    TChoixItemList seulTexte{{QStringLiteral("texte"), std::any()}};
    TChoixItems(&seulTexte, reponse);
    TChoixItems(nullptr, reponse);
    EXPECT_TRUE(recus.isEmpty());
}

} // namespace
