// The employee file window with its two entry procedures, and the employee list, over a real
// dossier, offscreen: which file a third party opens, what the procedures answer after a save, a
// deletion or a close, and the list's filters, focus, saved state and recovery after a failure.

#include "payroll/employees/ListeEmployes.h"
#include "payroll/employees/FicheEmploye.h"
#include "payroll/employees/FoFicheEmploye.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Converts the literal keys below for comparison with GUIDs returned by the windows, while the SQL
// takes the same literals as text.
TGUID ListeEmpTestG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

const char *const LeEmployeur = "0190eeee-0000-7000-8050-000000000001";
const char *const LeCategorie = "0190eeee-0000-7000-8051-000000000001";
const char *const LeCatTiers = "0190eeee-0000-7000-8052-000000000001";
// Third parties of kind 7: present, gone, without file, whose only file is deleted.
const char *const LePresent = "0190eeee-0000-7000-8053-000000000001";
const char *const LeSorti = "0190eeee-0000-7000-8053-000000000002";
const char *const LeSansDossier = "0190eeee-0000-7000-8053-000000000003";
const char *const LeSupprime = "0190eeee-0000-7000-8053-000000000004";
// The one employee file with a key fixed in advance, needed to check which file a third party
// opens. The other files get their keys from the database.
const char *const LeDossierPresent = "0190eeee-0000-7000-8054-000000000001";

// Runs the list and the employee file over four third parties that cover the cases apart: a live
// file under contract, a contract ended, no file at all, and a deleted file.
class ListeEmployes : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base's skip or fatal failure does not stop this method by itself, and the statements
        // below need the dossier it prepares.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The contracts come from one SELECT over the live files, so the deleted file of OUALI
        // gets none. The CASE has no ELSE: CHERIF leaves on 2021-06-30 and BENALI gets NULL, which
        // keeps him present. No employe row is made for Djamel Amrani.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE employe, mvtemploye, employeur, catpersonel, facture CASCADE;"
                "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7;"
                "DELETE FROM compteur_code;"
                "INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SARL ATLAS');"
                "INSERT INTO catpersonel (id, categorie, nbhrtrav) VALUES ('%2', 'CADRES', 8);"
                "INSERT INTO catclient (id, categorie, typex, fmtcode) VALUES ('%3', 'Personnel', 7, "
                "'SAL###');"
                "INSERT INTO client (id, typex, codecat_id, codeclient, raisonsociale) VALUES "
                "('%4', 7, '%3', 'SAL001', 'BENALI Karim'), ('%5', 7, '%3', 'SAL002', 'CHERIF Lamia'), "
                "('%6', 7, '%3', 'SAL003', 'Djamel Amrani'), ('%7', 7, '%3', 'SAL004', 'Farid Ouali');"
                "INSERT INTO employe (id, codecli_id, codemploy_id, nom, prenom) VALUES "
                "('%8', '%4', '%1', 'BENALI', 'Karim');"
                "INSERT INTO employe (codecli_id, codemploy_id, nom, prenom) VALUES ('%5', '%1', 'CHERIF', "
                "'Lamia');"
                "INSERT INTO employe (codecli_id, nom, datesuppression) VALUES ('%7', 'OUALI', now());"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, qualite) "
                "SELECT e.id, '%2', '2020-01-01', CASE WHEN e.nom = 'CHERIF' THEN DATE '2021-06-30' END, "
                "'COMPTABLE' FROM employe e WHERE e.datesuppression IS NULL")
                .arg(QLatin1String(LeEmployeur), QLatin1String(LeCategorie), QLatin1String(LeCatTiers),
                     QLatin1String(LePresent), QLatin1String(LeSorti), QLatin1String(LeSansDossier),
                     QLatin1String(LeSupprime), QLatin1String(LeDossierPresent)));
    }
    void TearDown() override {
        // The list is destroyed before the base takes the dossier down, and the events left over
        // are run while the dossier is still there.
        delete liste.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    // Gives the first field of the first row. No row and a NULL both come back as <null>, so a
    // test that must tell them apart has to count instead.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() || q->IsNull(q->CurrentRecord(), 0) ? QStringLiteral("<null>") : q->AsString(0);
    }
    // AAction runs on the employee file dialog once it is shown.
    static void AuDialogue(std::function<void(TFoKvFicheEmploye *)> AAction) {
        // The timer is armed before the dialog opens and fires inside the dialog's own event loop,
        // while the opening call is still waiting. AAction is copied because this method has
        // returned by then.
        QTimer::singleShot(0, [AAction] {
            auto *w = dynamic_cast<TFoKvFicheEmploye *>(QApplication::activeModalWidget());
            // Another window, or none, is only reported: the action would have no file to work on.
            if (!w) {
                ADD_FAILURE() << "the employee file is not shown";
                return;
            }
            AAction(w);
        });
    }
    // Validates the file as a user would, through its button. With no name given, the name the
    // file proposes is kept; the modified mark is set by hand because the fields may not have been
    // touched.
    static void Valider(TFoKvFicheEmploye *w, const QString &ANom = QString()) {
        TFrKvFicheEmploye *f = w->FicheFrame();
        if (!ANom.isEmpty())
            f->Employe().FieldByName(QStringLiteral("nom"))->SetAsString(ANom);
        f->SetModifiedByUser(true);
        w->btValider()->click();
    }
    TFrKvListeEmployes *OuvrirListe() {
        // Destroys the former list first, so a frame kept from an earlier call is no longer valid.
        delete liste.data();
        TListeEmployesInfoParams info;
        liste = TFoBase::Create<TFoKvListeEmployes>(nullptr, &info, false,
                                                    InfoParamsClassOf<TListeEmployesInfoParams>());
        auto *f = static_cast<TFrKvListeEmployes *>(liste->Frame());
        // The statement sent ahead: its rows, waiting for the server.
        EXPECT_TRUE(f->EnChargement());
        // Ends the load begun by the creation, so that callers can read rows and focus at once.
        f->TerminerChargement();
        return f;
    }
    // Writes each row as name and state, such as "BENALI/Présent", in the grid's order. A
    // comparison therefore checks the sorting as well as the content.
    static QStringList Noms(TFrKvListeEmployes *f) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << v->GetValueByColName(QStringLiteral("NOM"), i).toString() + QLatin1Char('/') +
                     v->GetValueByColName(QStringLiteral("ETAT"), i).toString();
        return r;
    }
    // The ID column holds the third party's key, not the employee file's, so results compare with
    // LePresent and not with LeDossierPresent. With no row focused the answer is an empty GUID.
    static TGUID Focus(TFrKvListeEmployes *f) {
        const int r = f->view()->FocusedRecordIndex();
        return r < 0 ? TGUID() : f->view()->GetGuidByColName(QStringLiteral("ID"), r);
    }
    // Takes a position in the combo: 0 is the present employees, 2 those without file, 3 everyone.
    // The single FiltreModifie also applies an employer or category chosen just before, which
    // tests use to change several filters with one reading.
    static void Etat(TFrKvListeEmployes *f, int APosition) {
        f->cbEtat()->SetItemIndex(APosition);
        f->FiltreModifie();
    }

    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    QPointer<TFoBase> liste;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The window and its entry procedures

TEST_F(ListeEmployes, WindowsAreRegisteredUnderTheirGuidsAndTheNewEmployeeCommandInstalled) {
    // For each class, the window's own GUID and that of the list action that leads to it. The two
    // registries are separate, so either entry could be wrong on its own.
    const struct {
        const char *classe, *fenetre, *liste;
    } cas[] = {{"TFoKvFicheEmploye", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F04}",
                "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F03}"},
               {"TFoKvListeEmployes", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F02}",
                "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F01}"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.classe);
        TFormeItem *item = Formes().ActionByClassName(QLatin1String(c.classe));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Guid(), TextToGuid(QLatin1String(c.fenetre)));
        TUserListeActionItem *action =
            UserListeActions().UserActionByGuid(TextToGuid(QLatin1String(c.liste)));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->BaseClasses().ClassName(), QLatin1String(c.classe));
    }
    // The shell starts a new employee through this command, so it has to be set and not an empty
    // function.
    EXPECT_TRUE(bool(ServicesCommandes().FicheEmployeNouveau));
}

TEST_F(ListeEmployes, AThirdPartyOpensItsLiveFileOrANewOneLinkedToIt) {
    // Its only file deleted: a new file for it, saved with OK.
    TFicheEmployeInfoParams vu;
    AuDialogue([&](TFoKvFicheEmploye *w) {
        // Copies the parameters while the dialog exists, since they are checked after it has
        // closed.
        vu.assign(*w->InfoParams());
        // The new file proposes the third party's name in capitals: "Farid Ouali" becomes "FARID
        // OUALI".
        EXPECT_EQ(w->FicheFrame()->Employe().FieldByName(QStringLiteral("nom"))->AsString(),
                  QStringLiteral("FARID OUALI"));
        Valider(w);
    });
    EXPECT_TRUE(FicheEmployeTiers(ListeEmpTestG(LeSupprime)));
    // An empty Id marks a new file: the deleted one is not opened again. The link to the third
    // party and its category are already filled in.
    EXPECT_TRUE(vu.Id().IsEmpty());
    EXPECT_EQ(vu.CodeCli, ListeEmpTestG(LeSupprime));
    EXPECT_EQ(vu.CodeCat(), ListeEmpTestG(LeCatTiers));
    // Lists the third party's files from oldest to newest, true for a live one. "false,true" means
    // that the deleted file stayed deleted and that exactly one live file was added.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg((datesuppression IS NULL)::text, ',' ORDER BY datecreation) "
                              "FROM employe WHERE codecli_id = '%1'")
                   .arg(QLatin1String(LeSupprime))),
        QStringLiteral("false,true"));

    // Its live file; closed without validating, the answer is false.
    AuDialogue([&](TFoKvFicheEmploye *w) {
        vu.assign(*w->InfoParams());
        w->close();
    });
    EXPECT_FALSE(FicheEmployeTiers(ListeEmpTestG(LePresent)));
    EXPECT_EQ(vu.Id(), ListeEmpTestG(LeDossierPresent));

    // A deletion the user refuses keeps the dialog open; a deletion done closes it, not with OK.
    TModalResult apresRefus = mrOk;
    // The answers to the two deletion requests made inside the dialog, in order: No to the first,
    // Yes to the second.
    invites.Add(TPromptResult::No);
    invites.Add(TPromptResult::Yes);
    AuDialogue([&](TFoKvFicheEmploye *w) {
        w->SupprimerClick();
        // Read between the two requests, while the dialog is still up. mrNone means that the
        // refusal did not end it.
        apresRefus = w->ModalResult();
        w->SupprimerClick();
    });
    // The file was opened and then deleted, so there is nothing to hand back: the procedure
    // answers false, as for a plain close.
    EXPECT_FALSE(FicheEmployeTiers(ListeEmpTestG(LePresent)));
    EXPECT_EQ(apresRefus, mrNone);
    // A deletion only dates the row, which stays in the table. The boolean is read here without a
    // cast and comes back as "True", unlike the lower-case text of a ::text cast.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NOT NULL FROM employe WHERE id = '%1'")
                         .arg(QLatin1String(LeDossierPresent))),
              QStringLiteral("True"));
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(ListeEmployes, ANewEmployeeHandsBackItsThirdPartyOnlyWhenSaved) {
    AuDialogue([](TFoKvFicheEmploye *w) {
        w->FicheFrame()->Employe().FieldByName(QStringLiteral("nom"))->SetAsString(QStringLiteral("ZIANI"));
        w->close();
        // Closing a modified file asks first; the answer No drops it.
    });
    // Queued after AuDialogue but still in time: the scheduled action runs only once the call
    // below has opened the dialog.
    invites.Add(TPromptResult::No);
    // The dropped file gives back an empty GUID, and the count that follows confirms that no row
    // was written.
    EXPECT_TRUE(FicheEmployeNouveau().IsEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM employe WHERE nom = 'ZIANI'")),
              QStringLiteral("0"));

    // Through the shell's command: the third party the dossier gave the new file.
    AuDialogue([](TFoKvFicheEmploye *w) { Valider(w, QStringLiteral("ZIANI")); });
    const TGUID tiers = ServicesCommandes().FicheEmployeNouveau();
    ASSERT_FALSE(tiers.IsEmpty());
    // Follows the returned key from the client table to the employee. It must be a third party of
    // kind 7 linked to the file just saved, which proves that the command returns the third
    // party's key and not the file's.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT c.typex || '/' || e.nom FROM employe e JOIN client c ON c.id = "
                                    "e.codecli_id WHERE c.id = '%1'")
                         .arg(GuidToText(tiers))),
              QStringLiteral("7/ZIANI"));
}

// ---------------------------------------------------------------------------------------------
// The list

TEST_F(ListeEmployes, TheListOpensOnThePresentEmployeesAndItsFiltersBuildTheParameter) {
    TFrKvListeEmployes *f = OuvrirListe();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cbEmployeur()->ItemText(0), QStringLiteral("Tous les employeurs"));
    EXPECT_EQ(f->cbEmployeur()->ItemText(1), QStringLiteral("SARL ATLAS"));
    EXPECT_EQ(f->cbCategorie()->ItemText(0), QString::fromUtf8("Toutes les catégories"));
    EXPECT_EQ(f->cbCategorie()->ItemText(1), QStringLiteral("CADRES"));
    EXPECT_EQ(f->cbEtat()->currentText(), QString::fromUtf8("Présents"));
    // The filters left on their "all" entries go to the server as null, and the state as "P", the
    // default of a list opened without parameters.
    EXPECT_EQ(f->ParametreListe(), QStringLiteral("{\"employeur\":null,\"categorie\":null,\"etat\":\"P\"}"));
    EXPECT_EQ(Noms(f), QStringList{QString::fromUtf8("BENALI/Présent")});
    EXPECT_EQ(
        f->lbEtat()->text(),
        QString::fromUtf8("1 employé(s). Double-cliquez sur une ligne pour ouvrir le dossier du salarié."));
    EXPECT_FALSE(f->view()->OptionsData().Editing);

    f->cbEmployeur()->SetItemIndex(1);
    f->cbCategorie()->SetItemIndex(1);
    Etat(f, 3);
    EXPECT_EQ(f->ParametreListe(),
              QStringLiteral("{\"employeur\":\"%1\",\"categorie\":\"%2\",\"etat\":\"T\"}")
                  .arg(QLatin1String(LeEmployeur), QLatin1String(LeCategorie)));
    // With an employer and a category chosen, "T" gives only the two people whose contract
    // matches. Those without a live file have neither to match and drop out.
    EXPECT_EQ(Noms(f), (QStringList{QString::fromUtf8("BENALI/Présent"), QStringLiteral("CHERIF/Sorti")}));
    // Both filters go back to "all" before the state without file is asked for. Here the employer
    // is held by the file and the category by the contract, which these people lack.
    f->cbEmployeur()->SetItemIndex(0);
    f->cbCategorie()->SetItemIndex(0);
    Etat(f, 2);
    // Somebody whose only file is deleted counts as having none. The names are those of the third
    // parties, as typed, for want of a file to take them from.
    EXPECT_EQ(Noms(f), (QStringList{QStringLiteral("Djamel Amrani/Sans dossier"),
                                    QStringLiteral("Farid Ouali/Sans dossier")}));
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(ListeEmployes, TheFocusedEmployeeStaysFocusedThroughAFilterChangeASaveAndANewEmployee) {
    TFrKvListeEmployes *f = OuvrirListe();
    // Everyone is listed, so the rows used below stay visible when their state changes. Under the
    // default state, a file saved without a contract would leave the list.
    Etat(f, 3);
    f->FocaliserLigne(f->FitemKey, ListeEmpTestG(LePresent));
    f->cbEmployeur()->SetItemIndex(1);
    f->FiltreModifie();
    // The list was read again with fewer rows, so the focus is found by key and not by position.
    EXPECT_EQ(Focus(f), ListeEmpTestG(LePresent));

    // A third party without file: its new file, saved, and its row focused again.
    f->cbEmployeur()->SetItemIndex(0);
    f->FiltreModifie();
    f->FocaliserLigne(f->FitemKey, ListeEmpTestG(LeSansDossier));
    AuDialogue([](TFoKvFicheEmploye *w) { Valider(w); });
    // The focused row has no file, so the same command that opens an existing file starts a new
    // one linked to this third party.
    f->DossierClick();
    EXPECT_EQ(Focus(f), ListeEmpTestG(LeSansDossier));
    // The row number is taken after the refresh, because a save may change the order of the rows.
    const int r = f->view()->FocusedRecordIndex();
    // The file now exists but has no contract row, so the state moves from "Sans dossier" to "Sans
    // contrat", and EMPLOYE_ID, checked next, is no longer null.
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("ETAT"), r).toString(),
              QStringLiteral("Sans contrat"));
    EXPECT_FALSE(f->view()->GetValueByColName(QStringLiteral("EMPLOYE_ID"), r).isNull());

    // A new employee saved: its row.
    AuDialogue([](TFoKvFicheEmploye *w) { Valider(w, QStringLiteral("ZIANI")); });
    f->NouveauClick();
    // The new employee was not in the list before. Its row can be focused only because the save
    // hands back the key of its third party.
    const int n = f->view()->FocusedRecordIndex();
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("NOM"), n).toString(), QStringLiteral("ZIANI"));
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(ListeEmployes, AFailedRefreshStopsTheListUntilTheFiltersChange) {
    TFrKvListeEmployes *f = OuvrirListe();
    // No entry of the combo gives this state. It is written into the parameters directly so that
    // the reading fails on the server's data and not in the filters.
    f->GetInfoParams()->Etat = QStringLiteral("X");
    invites.Add(TPromptResult::OK);
    f->Actualiser(TGUID());
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Error);
    EXPECT_TRUE(invites.Asked().at(0).Text.contains(QString::fromUtf8("État de salariés inconnu : X")));
    // The error stays readable in the window after the message is closed, and the old rows are
    // removed so that they cannot pass for a current result.
    EXPECT_EQ(f->lbEtat()->text(), invites.Asked().at(0).Text);
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // Refreshes do nothing meanwhile; a new choice of filters reads again.
    f->Actualiser(TGUID());
    // Still one request: the second refresh did not read, as long as flgError is set.
    EXPECT_EQ(invites.Asked().size(), 1);
    Etat(f, 3);
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    // Four rows for "T" with no other filter: BENALI, CHERIF and the two people without a live
    // file. The new choice has replaced the "X" and cleared the error.
    EXPECT_EQ(Noms(f).size(), 4);
}

TEST_F(ListeEmployes, SavedFiltersComeBackAndAnEmptyStateIsPresent) {
    TFrKvListeEmployes *f = OuvrirListe();
    TListeEmployesInfoParams *p = f->GetInfoParams();
    p->Employeur = ListeEmpTestG(LeEmployeur);
    p->Etat = QStringLiteral("S");
    f->StockerFiltres(false);
    // The values are emptied between the save and the reading, so those that come back are the
    // saved ones and not leftovers in the parameters.
    p->Employeur = TGUID();
    p->Etat.clear();
    f->StockerFiltres(true);
    EXPECT_EQ(p->Employeur, ListeEmpTestG(LeEmployeur));
    EXPECT_EQ(p->Etat, QStringLiteral("S"));

    p->Etat.clear();
    // The empty state is saved over the "S". What is read back is then empty too, and the list
    // falls back on "P" so that it always has a state to ask for.
    f->StockerFiltres(false);
    f->StockerFiltres(true);
    EXPECT_EQ(p->Etat, QStringLiteral("P"));
}
