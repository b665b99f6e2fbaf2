// The payroll settings pages over a real dossier, offscreen, each made as the settings window
// makes it (through the registry of settings pages, in a bare host): employers, staff
// categories, absence reasons and pay items, with the settings tree's list and delete
// statements of each.

#include "payroll/settings/FicheCatPersonel.h"
#include "payroll/settings/FicheEmployeur.h"
#include "payroll/settings/FicheMotifAbsence.h"
#include "payroll/settings/FichePaieRubrique.h"
#include "payroll/settings/PaieReglage.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

// Texts show as texts in the failures.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

TGUID PaieG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

const char *const EmpA = "0190eeee-0000-7000-8001-000000000001";
const char *const EmpB = "0190eeee-0000-7000-8001-000000000002";
const char *const ModeleVif = "0190eeee-0000-7000-8002-000000000001";
const char *const ModeleSupprime = "0190eeee-0000-7000-8002-000000000002";
const char *const CatCadres = "0190eeee-0000-7000-8003-000000000001";
const char *const MotifNul = "0190eeee-0000-7000-8004-000000000001";
const char *const RubSb = "0190eeee-0000-7000-8005-000000000001";

class PaieReglages : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin(QStringLiteral(
            "DELETE FROM listfacture l USING article a WHERE a.id = l.codeart_id AND a.typex = 13;"
            "TRUNCATE employeur, catpersonel, motifabsence, article_paie, paie_modele CASCADE;"
            "DELETE FROM article WHERE typex = 13;"));
    }
    void TearDown() override {
        for (QWidget *w : hotes)
            delete w;
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    template <class F> F *Page(TSettingDialogBox AGenre, const TGUID &AId = TGUID()) {
        auto *hote = new QWidget;
        hotes.append(hote);
        auto *f = dynamic_cast<F *>(SettingsDialogInfos().execute(hote, AGenre, 0, AId));
        // Shown, as a user sees it: its boxes are clicked where they are laid out.
        hote->show();
        QCoreApplication::processEvents();
        return f;
    }
    template <class F> bool Sauver(F *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    QStringList Liste(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next())
            r << q->AsString(1);
        return r;
    }
    void Supprimer(const QString &ASql, const char *AId) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(PaieG(AId));
        q->Execute();
    }

    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> hotes;
};

// ---------------------------------------------------------------------------------------------
// Employers

TEST_F(PaieReglages, ANewEmployerGetsTheLeaveDefaultsAndEmptyFieldsAreStoredAsTheDefaults) {
    auto *f = Page<TFrKvFicheEmployeur>(TSD_EMPLOYEUR);
    ASSERT_NE(f, nullptr);
    TKvPgDataSet &ds = f->Employeur();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("conge_debut_mois"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("conge_debut_jour"))->AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("conge_plafond"))->AsFloat(), 30.0);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("conge_report_max"))->IsNull());

    // An untouched new employer writes nothing.
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM employeur")), "0");

    // Fields emptied by hand before the first save: the statement's defaults apply.
    f->Actualiser();
    Taper(f->RaisonSociale()->lineEdit(), QStringLiteral("sarl atlas"));
    ds.FieldByName(QStringLiteral("conge_debut_mois"))->Clear();
    ds.FieldByName(QStringLiteral("conge_debut_jour"))->Clear();
    ds.FieldByName(QStringLiteral("conge_plafond"))->Clear();
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', raisonsociale, conge_debut_mois, conge_debut_jour, "
                              "conge_plafond, coalesce(conge_report_max::text, 'illimité')) FROM employeur")),
        QStringLiteral("SARL ATLAS/7/1/30.00/illimité"));
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("SARL ATLAS"));
}

TEST_F(PaieReglages, ClearingTheCeilingStoresThirtyAndClearingTheCarryOverStoresNoLimit) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO employeur (id, raisonsociale, conge_debut_mois, conge_debut_jour, "
                       "conge_plafond, conge_report_max) VALUES ('%1', 'SARL ATLAS', 1, 15, 24, 12)")
            .arg(QLatin1String(EmpA)));
    auto *f = Page<TFrKvFicheEmployeur>(TSD_EMPLOYEUR, PaieG(EmpA));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CongeDebutJour()->value(), 15);
    f->Employeur().Edit();
    f->Employeur().FieldByName(QStringLiteral("conge_plafond"))->Clear();
    f->Employeur().FieldByName(QStringLiteral("conge_report_max"))->Clear();
    f->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', conge_debut_mois, conge_debut_jour, conge_plafond, "
                              "coalesce(conge_report_max::text, 'illimité')) FROM employeur")),
        QStringLiteral("1/15/30.00/illimité"));
}

TEST_F(PaieReglages, ASoftDeletedEmployerLeavesTheTreeAndTheDropDownButKeepsItsRow) {
    db->ExecuteDirect(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SARL ATLAS'), "
                                     "('%2', 'SARL ATLAS'), ('0190eeee-0000-7000-8001-000000000003', 'EURL "
                                     "BATNA')")
                          .arg(QLatin1String(EmpA), QLatin1String(EmpB)));
    auto *f = Page<TFrKvFicheEmployeur>(TSD_EMPLOYEUR);
    ASSERT_NE(f, nullptr);
    f->RaisonSociale()->setFocus();
    f->RaisonSociale()->RemplirListe();
    // Two employers share a name: it is offered once.
    EXPECT_EQ(f->RaisonSociale()->Propositions(), (QStringList{"EURL BATNA", "SARL ATLAS"}));

    Supprimer(TFrKvFicheEmployeur::SqlSuppressionReglage(), "0190eeee-0000-7000-8001-000000000003");
    EXPECT_EQ(Liste(TFrKvFicheEmployeur::SqlListeReglage()), (QStringList{"SARL ATLAS", "SARL ATLAS"}));
    f->RaisonSociale()->RemplirListe();
    EXPECT_EQ(f->RaisonSociale()->Propositions(), QStringList{"SARL ATLAS"});
    EXPECT_EQ(Valeur(QStringLiteral("SELECT raisonsociale FROM employeur WHERE datesuppression IS NOT NULL")),
              QStringLiteral("EURL BATNA"));
    // A page opened on its id still shows it.
    f->Actualiser(PaieG("0190eeee-0000-7000-8001-000000000003"));
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("EURL BATNA"));
}

TEST_F(PaieReglages, AnEmptyRequiredFieldStopsTheSaveAndKeepsTheInput) {
    struct TCas {
        TSettingDialogBox Genre;
        std::function<void(TFrBaseFiche *)> Saisir; // fills everything but one required field
        const char *Table;
    };
    const std::vector<TCas> cas{
        {TSD_EMPLOYEUR,
         [](TFrBaseFiche *f) {
             f->GetDataSet()->FieldByName(QStringLiteral("adresse"))->SetAsString(QStringLiteral("ALGER"));
         },
         "employeur"},
        {TSD_CATPERSONEL,
         [](TFrBaseFiche *f) { f->GetDataSet()->FieldByName(QStringLiteral("nbhrtrav"))->SetAsFloat(8); },
         "catpersonel"},
        {TSD_MOTIFABSENCE,
         [](TFrBaseFiche *f) { f->GetDataSet()->FieldByName(QStringLiteral("code"))->SetAsString("CP"); },
         "motifabsence"},
        {TSD_PAIERUBRIQUE,
         [](TFrBaseFiche *f) { f->GetDataSet()->FieldByName(QStringLiteral("code"))->SetAsString("SB"); },
         "article_paie"},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Table);
        auto *hote = new QWidget;
        hotes.append(hote);
        TFrBaseFiche *f = SettingsDialogInfos().execute(hote, c.Genre, 0, TGUID());
        ASSERT_NE(f, nullptr);
        c.Saisir(f);
        f->SetModifiedByUser(true);
        TScriptedPrompts prompts;
        EXPECT_FALSE(Sauver(f));
        EXPECT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.Table))), "0");
        EXPECT_EQ(f->GetDataSet()->State(), dsInsert) << "the input stays in the page";
    }
}

// ---------------------------------------------------------------------------------------------
// Staff categories

TEST_F(PaieReglages, ACategoryKeepsASoftDeletedModelWithoutTextAndTheDeleteKeyClearsIt) {
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO paie_modele (id, code, libelle, datesuppression) VALUES ('%1', 'MNS', 'MENSUEL', "
            "NULL), ('%2', 'ANC', 'ANCIEN', now());"
            "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois, modelpaie_id) VALUES "
            "('%3', 'CADRES', 8, 2.5, '%2');")
            .arg(QLatin1String(ModeleVif), QLatin1String(ModeleSupprime), QLatin1String(CatCadres)));
    auto *f = Page<TFrKvFicheCatPersonel>(TSD_CATPERSONEL, PaieG(CatCadres));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ModelPaie()->count(), 1);
    EXPECT_EQ(f->ModelPaie()->itemText(0), QStringLiteral("MNS - MENSUEL"));
    EXPECT_EQ(f->ModelPaie()->currentText(), QString()) << "the deleted model is no longer offered";
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("CADRES"));

    // Saving another change keeps the deleted model.
    f->CatPersonel().Edit();
    f->CatPersonel().FieldByName(QStringLiteral("nbhrtrav"))->SetAsFloat(7.5);
    f->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', nbhrtrav, modelpaie_id::text) FROM catpersonel")),
              QStringLiteral("7.5/%1").arg(QLatin1String(ModeleSupprime)));

    // Choosing the live model, then clearing it with the Delete key.
    f->ModelPaie()->setFocus();
    QTest::keyClick(f->ModelPaie(), Qt::Key_Down);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT modelpaie_id::text FROM catpersonel")), QLatin1String(ModeleVif));
    QTest::keyClick(f->ModelPaie(), Qt::Key_Delete);
    EXPECT_EQ(f->ModelPaie()->currentIndex(), -1);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT modelpaie_id::text FROM catpersonel")), QStringLiteral("<null>"));

    Supprimer(TFrKvFicheCatPersonel::SqlSuppressionReglage(), CatCadres);
    EXPECT_TRUE(Liste(TFrKvFicheCatPersonel::SqlListeReglage()).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Absence reasons

TEST_F(PaieReglages, AReasonCodeIsStoredTrimmedInCapitalsWithFalseFlagsAndADuplicateIsRefused) {
    auto *f = Page<TFrKvFicheMotifAbsence>(TSD_MOTIFABSENCE);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Payee()->isChecked());
    Taper(f->Code(), QStringLiteral(" cp "));
    Taper(f->Libelle(), QStringLiteral("Conge paye"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', '[' || code || ']', libelle, payee, conge, "
                                    "suspend_conge) FROM motifabsence")),
              QStringLiteral("[CP]/Conge paye/f/f/f"));
    EXPECT_EQ(Liste(TFrKvFicheMotifAbsence::SqlListeReglage()), QStringList{"CP - Conge paye"});

    // Another reason whose code differs only by case and blanks: the server refuses it.
    f->Actualiser(TGUID());
    f->InfoParams()->SetId(TGUID());
    f->Actualiser();
    Taper(f->Code(), QStringLiteral("Cp"));
    Taper(f->Libelle(), QStringLiteral("Doublon"));
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("motifabsence_code_uk")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM motifabsence")), "1");
    EXPECT_EQ(f->MotifAbsence().FieldByName(QStringLiteral("libelle"))->AsString(),
              QStringLiteral("Doublon"));
}

TEST_F(PaieReglages, ANullSuspensionShowsUncheckedAndIsWrittenBackFalse) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO motifabsence (id, code, libelle, payee, conge, suspend_conge) "
                       "VALUES ('%1', 'MAL', 'MALADIE', true, false, NULL)")
            .arg(QLatin1String(MotifNul)));
    auto *f = Page<TFrKvFicheMotifAbsence>(TSD_MOTIFABSENCE, PaieG(MotifNul));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Payee()->isChecked());
    EXPECT_FALSE(f->SuspendConge()->isChecked());
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("MAL - MALADIE"));
    QTest::mouseClick(f->Conge(), Qt::LeftButton);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', payee, conge, suspend_conge) FROM motifabsence")),
              QStringLiteral("t/t/f"));
}

// ---------------------------------------------------------------------------------------------
// Pay items

TEST_F(PaieReglages, ANewPayItemHasTheDefaultsAndTwoSavesCallTheFunctionWithOneId) {
    auto *f = Page<TFrKvFichePaieRubrique>(TSD_PAIERUBRIQUE);
    ASSERT_NE(f, nullptr);
    TKvPgDataSet &ds = f->Rubrique();
    const TGUID id = ds.FieldByName(QStringLiteral("id"))->AsGuid();
    EXPECT_FALSE(id.IsEmpty());
    EXPECT_EQ(f->Nature()->currentText(), QStringLiteral("Gain"));
    EXPECT_EQ(f->TypeDeclar()->currentText(), QStringLiteral("Standard (aucune déclaration spécifique)"));
    EXPECT_EQ(f->Ordre()->value(), 0);
    EXPECT_FALSE(f->Cotisable()->isChecked());
    EXPECT_FALSE(f->Imposable()->isChecked());
    EXPECT_FALSE(f->SauverFiche()) << "an untouched new item writes nothing";
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM article_paie")), "0");

    f->Actualiser();
    const TGUID cle = ds.FieldByName(QStringLiteral("id"))->AsGuid();
    Taper(f->Code(), QStringLiteral("sb"));
    Taper(f->Designation(), QStringLiteral("salaire de base"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    const QString etat = QStringLiteral(
        "SELECT concat_ws('/', r.id::text, r.code, a.designation, a.typex, r.nature, r.ordre, r.cotisable, "
        "r.imposable, "
        "'[' || r.type_declar || ']') FROM article_paie r JOIN article a ON a.id = r.article_id");
    EXPECT_EQ(Valeur(etat), QStringLiteral("%1/SB/SALAIRE DE BASE/13/1/0/f/f/[]").arg(GuidToText(cle)));

    Taper(f->Designation(), QStringLiteral("salaire mensuel"));
    QTest::mouseClick(f->Cotisable(), Qt::LeftButton);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(etat), QStringLiteral("%1/SB/SALAIRE MENSUEL/13/1/0/t/f/[]").arg(GuidToText(cle)));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM article WHERE typex = 13")), "1");
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("SB - SALAIRE MENSUEL"));
}

TEST_F(PaieReglages, ANullDeclarationTypeShowsStandardAndIsWrittenBackEmpty) {
    db->ExecuteDirect(
        QStringLiteral("SELECT paie_rubrique_enregistrer('%1', 'IRG', 'IMPOT', 2, false, false, 110, "
                       "'442', NULL, 'IRG'); UPDATE article_paie SET type_declar = NULL;")
            .arg(QLatin1String(RubSb)));
    auto *f = Page<TFrKvFichePaieRubrique>(TSD_PAIERUBRIQUE, PaieG(RubSb));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Nature()->currentText(), QStringLiteral("Retenue"));
    EXPECT_EQ(f->TypeDeclar()->currentText(), QStringLiteral("Standard (aucune déclaration spécifique)"));
    QTest::mouseClick(f->Imposable(), Qt::LeftButton);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', imposable, '[' || type_declar || ']') FROM "
                                    "article_paie")),
              QStringLiteral("t/[]"));
    // Choosing a declaration type writes its code.
    f->TypeDeclar()->setFocus();
    QTest::keyClick(f->TypeDeclar(), Qt::Key_End);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT type_declar FROM article_paie")), QStringLiteral("AUTRE"));
}

TEST_F(PaieReglages, AUsedPayItemIsRefusedWithTheServersTextAndAFreeOneGoesWithItsArticle) {
    db->ExecuteDirect(
        QStringLiteral("SELECT paie_rubrique_enregistrer('%1', 'SB', 'SALAIRE DE BASE', 1, true, true, "
                       "10, NULL, NULL, '');"
                       "INSERT INTO listfacture (codeart_id, quantite) SELECT article_id, 1 FROM "
                       "article_paie;")
            .arg(QLatin1String(RubSb)));
    EXPECT_EQ(Liste(TFrKvFichePaieRubrique::SqlListeReglage()), QStringList{"SB - SALAIRE DE BASE"});
    auto *f = Page<TFrKvFichePaieRubrique>(TSD_PAIERUBRIQUE, PaieG(RubSb));
    ASSERT_NE(f, nullptr);
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_TRUE(prompts.Asked()[1].Text.contains(
            QStringLiteral("La rubrique SB figure sur des bulletins de paie : suppression impossible.")))
            << prompts.Asked()[1].Text.toStdString();
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM article_paie")), "1");

    db->ExecuteDirect(
        QStringLiteral("DELETE FROM listfacture l USING article a WHERE a.id = l.codeart_id AND "
                       "a.typex = 13"));
    Supprimer(TFrKvFichePaieRubrique::SqlSuppressionReglage(), RubSb);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM article_paie")), "0");
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT datesuppression IS NOT NULL FROM article WHERE codearticle = 'SB'")),
        "True");
    EXPECT_TRUE(Liste(TFrKvFichePaieRubrique::SqlListeReglage()).isEmpty());
}

} // namespace
