// The time-clocking window over a real dossier, offscreen: what it opens on, the columns of a
// month, typing with its warning, the grey days, filling, reasons and clearing over a selection,
// the status line, and saving before a month change or a close, with nothing lost when it fails.

#include "payroll/timeclock/Pointage.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Fixed ids let the setup, the later statements and the opening parameters name the same rows
// without reading generated keys back.
const char *const PfE1 = "0190eeee-0000-7000-8071-000000000001";
const char *const PfE2 = "0190eeee-0000-7000-8071-000000000002";
const char *const PfCat = "0190eeee-0000-7000-8072-000000000001";
const char *const PfAmrani = "0190eeee-0000-7000-8073-000000000001";
const char *const PfCherif = "0190eeee-0000-7000-8073-000000000002";
const char *const PfDjamel = "0190eeee-0000-7000-8073-000000000003";

// March 2026: AMRANI under contract all month (7 hours of his category), CHERIF from the 10th to
// the 20th, DJAMEL of an employer whose month is locked. 6 March is a Friday.
class PointageFenetre : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A base setup that skipped or failed leaves nothing to fill, so the statements below must
        // not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // AMRANI's contract holds 0 hours, so the 7 of his category are what filling writes, while
        // CHERIF's contract holds 8 of its own. His stored 2 March, 8+2, is the starting point for
        // the strings Jours() returns. The six ids are replaced in one pass.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE employe, mvtemploye, employeur, catpersonel, motifabsence, pointage CASCADE;"
                "INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SARL ATLAS'), ('%2', 'EURL BETA');"
                "INSERT INTO paie_periode_verrou (employeur_id, periode) VALUES ('%2', '2026-03-01');"
                "INSERT INTO catpersonel (id, categorie, nbhrtrav) VALUES ('%3', 'CADRES', 7);"
                "INSERT INTO motifabsence (code, libelle, conge) VALUES ('CP', 'CONGE PAYE', true), "
                "('MAL', 'MALADIE', false);"
                "INSERT INTO employe (id, codemploy_id, nom, prenom, matricule) VALUES "
                "('%4', '%1', 'AMRANI', 'Ali', 'M01'), ('%5', '%1', 'CHERIF', 'Lamia', 'M02'), "
                "('%6', '%2', 'DJAMEL', 'Omar', 'M03');"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, nbhrtrav) VALUES "
                "('%4', '%3', '2020-01-01', NULL, 0), ('%5', '%3', '2026-03-10', '2026-03-20', 8), "
                "('%6', '%3', '2020-01-01', NULL, 8);"
                "INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup) VALUES ('%4', '2026-03-02', "
                "8, 2)")
                .arg(QLatin1String(PfE1), QLatin1String(PfE2), QLatin1String(PfCat), QLatin1String(PfAmrani),
                     QLatin1String(PfCherif), QLatin1String(PfDjamel)));
    }
    void TearDown() override {
        // The window goes before the base class tears the dossier down, and the events its
        // deletion leaves behind are run while both the application and the dossier are still
        // there.
        delete fenetre.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        // No row and an SQL NULL give the same "<null>". An aggregate such as string_agg over no
        // rows returns one NULL row, so an empty clocking table ends up here too.
        return q->Eof() || q->IsNull(q->CurrentRecord(), 0) ? QStringLiteral("<null>") : q->AsString(0);
    }
    // Reads the table itself rather than the window, so it proves what was really written. Days
    // are sorted by name and full date but printed as the day number alone: 1 April comes after 3
    // March as "AMRANI 1". The left join keeps days without a reason, and soft-deleted days are
    // left out.
    QString Jours() {
        return Valeur(QStringLiteral(
            "SELECT string_agg(e.nom || ' ' || extract(day FROM p.datepointage) || ' ' || p.hrtrav || '+' || "
            "p.hrsup "
            "|| COALESCE(' ' || m.code, ''), ', ' ORDER BY e.nom, p.datepointage) FROM pointage p "
            "JOIN employe e ON e.id = p.employe_id LEFT JOIN motifabsence m ON m.id = p.motifabsence_id "
            "WHERE p.datesuppression IS NULL"));
    }
    // Replaces any window a test already has. A month of 0 leaves the parameters as they are
    // built, which makes the window choose the current month.
    TFrKvPointage *Ouvrir(TDateTime AMois = DateTime::EncodeDate(2026, 3, 1)) {
        delete fenetre.data();
        TPointageInfoParams info;
        if (AMois > 0)
            info.Mois = AMois;
        fenetre =
            TFoBase::Create<TFoKvPointage>(nullptr, &info, false, InfoParamsClassOf<TPointageInfoParams>());
        fenetre->resize(1200, 700);
        // The cast is unchecked: it holds because the form created just above is a TFoKvPointage,
        // whose frame is the clocking frame.
        return static_cast<TFrKvPointage *>(fenetre->Frame());
    }
    TGridTableView *Vue(TFrKvPointage *f) { return f->ViewPointage(); }
    // What the day cell of a row shows.
    QString Cellule(TFrKvPointage *f, int ARow, int AJour) {
        // Day columns follow each other, so day 10 is nine columns after ColJour1(). Rows are
        // counted from 0, in the order of the names.
        return Vue(f)->DataController()->Value(ARow, f->ColJour1() + AJour - 1).toString();
    }
    // ATotal is the offset among the five totals: 0 days, 1 hours, 2 overtime, 3 absences, 4
    // leave.
    double Total(TFrKvPointage *f, int ARow, int ATotal) {
        return Vue(f)->DataController()->Value(ARow, f->ColTotaux() + ATotal).toDouble();
    }
    // Turns a row and a day into an index of the table's own model, which counts visible columns
    // only and has one column ahead of them. A grid column found at offset 2 among the visible
    // ones is therefore model column 3. Using the grid's column number directly would break as
    // soon as another column is hidden.
    QModelIndex Index(TFrKvPointage *f, int ARow, int AJour) {
        TGridColumn *c = Vue(f)->Columns(f->ColJour1() + AJour - 1);
        const auto cols = Vue(f)->VisibleColumns();
        const int visible = int(std::find(cols.begin(), cols.end(), c) - cols.begin()) + 1;
        return Vue(f)->Table()->model()->index(ARow, visible);
    }
    // Types a text in a day cell as the cell editor posts it.
    void Taper(TFrKvPointage *f, int ARow, int AJour, const QString &ATexte) {
        // The result of setData is not returned, so a test that types a refused text has to look
        // at the cell and at the prompts.
        Vue(f)->Table()->model()->setData(Index(f, ARow, AJour), ATexte, Qt::EditRole);
    }
    // Both ends are included, for the rows and for the days: rows 0 to 1 and days 5 to 9 make ten
    // cells.
    void Selectionner(TFrKvPointage *f, int ARow1, int ARow2, int AJour1, int AJour2) {
        TGridTableView *v = Vue(f);
        v->SelectCells(ARow1, ARow2, v->Columns(f->ColJour1() + AJour1 - 1),
                       v->Columns(f->ColJour1() + AJour2 - 1));
    }
    // The list holds the prompts since the start of the test, oldest first, and is not emptied
    // between two actions.
    QStringList Messages() {
        QStringList r;
        for (const TPromptRequest &q : invites.Asked())
            r << q.Text;
        return r;
    }

    // An answer has to be added before the action that prompts, because the prompt is raised
    // inside that call. Asked() then tells what was shown, and an empty list proves that an action
    // stayed silent.
    TScriptedPrompts invites;
    // The pointer clears itself when the window is destroyed by other means, so the deletes in
    // Ouvrir() and TearDown() never free it twice.
    QPointer<TFoBase> fenetre;
};

} // namespace

TEST_F(PointageFenetre, OpensOnTheCurrentMonthWithEveryEmployerAndCategory) {
    EXPECT_TRUE(Formes().ActionByClassName(QStringLiteral("TFoKvPointage")));
    TFrKvPointage *f = Ouvrir(0);
    const QDate aujourdhui = QDate::currentDate();
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Pointage du personnel"));
    // The month list counts from 0: March is item 2.
    EXPECT_EQ(f->cbMois()->ItemIndex(), aujourdhui.month() - 1);
    EXPECT_EQ(int(f->seAnnee()->value()), aujourdhui.year());
    EXPECT_EQ(f->cbEmployeur()->ItemText(f->cbEmployeur()->ItemIndex()),
              QStringLiteral("Tous les employeurs"));
    EXPECT_EQ(f->cbCategorie()->ItemText(f->cbCategorie()->ItemIndex()),
              QString::fromUtf8("Toutes les catégories"));
    EXPECT_EQ(f->cbMotif()->ItemText(0), QStringLiteral("CP - CONGE PAYE"));
    EXPECT_EQ(f->ColTotaux() - f->ColJour1(), aujourdhui.daysInMonth());
    // Three leading columns, one for each day, then five totals: 39 columns in a month of 31 days.
    EXPECT_EQ(Vue(f)->ColumnCount(), 3 + aujourdhui.daysInMonth() + 5);
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(PointageFenetre, TheHrGuideOpensItOnAMonthAndAnEmployer) {
    TPointageInfoParams guide;
    // Fields are set by name here, as a caller that does not know the class would do. The 17th is
    // given on purpose: the month must come back as its first day.
    guide.SetChamp(QStringLiteral("Mois"), QDate(2026, 3, 17));
    guide.SetChamp(QStringLiteral("Employeur"), QLatin1String(PfE1));
    TPointageInfoParams info;
    info.assign(guide);
    EXPECT_EQ(info.Mois, DateTime::EncodeDate(2026, 3, 1));
    fenetre = TFoBase::Create<TFoKvPointage>(nullptr, &info, false, InfoParamsClassOf<TPointageInfoParams>());
    auto *f = static_cast<TFrKvPointage *>(fenetre->Frame());
    EXPECT_EQ(f->cbMois()->ItemIndex(), 2);
    EXPECT_EQ(f->cbEmployeur()->ItemText(f->cbEmployeur()->ItemIndex()), QStringLiteral("SARL ATLAS"));
    // AMRANI and CHERIF belong to SARL ATLAS; DJAMEL's employer is filtered out.
    EXPECT_EQ(Vue(f)->DataController()->RecordCount(), 2);
    // With DJAMEL gone no row is locked, and the part of the sentence about locked rows disappears
    // instead of showing 0.
    EXPECT_EQ(f->lbEtat()->text(), QString::fromUtf8("mars 2026 : 2 salarié(s) sous contrat."));
}

TEST_F(PointageFenetre, AMonthShowsItsDaysTotalsGreyDaysAndStatusLine) {
    TFrKvPointage *f = Ouvrir();
    TGridTableView *v = Vue(f);
    // A caption is the day on two digits and two letters of the weekday; 1 March 2026 is a Sunday.
    EXPECT_EQ(v->Columns(f->ColJour1())->Caption(), QStringLiteral("01 di"));
    EXPECT_EQ(v->Columns(f->ColJour1() + 5)->Caption(), QStringLiteral("06 ve"));
    EXPECT_EQ(v->Columns(f->ColTotaux() + 4)->Caption(), QString::fromUtf8("Congés"));
    // Column 0 exists but is hidden, which is why Index() has to search among the visible columns.
    // The next two are fixed, so they stay in view while the days scroll.
    EXPECT_FALSE(v->Columns(0)->Visible());
    EXPECT_TRUE(v->Columns(1)->Fixed());
    EXPECT_TRUE(v->Columns(2)->Fixed());
    // The checks below read rows 0 to 2, so a wrong count must end the test here.
    ASSERT_EQ(v->DataController()->RecordCount(), 3);
    EXPECT_EQ(v->DataController()->Value(0, 2).toString(), QStringLiteral("AMRANI Ali"));
    EXPECT_EQ(Cellule(f, 0, 2), QStringLiteral("8+2"));
    EXPECT_DOUBLE_EQ(Total(f, 0, 1), 8);
    EXPECT_DOUBLE_EQ(Total(f, 0, 2), 2);
    EXPECT_EQ(f->lbEtat()->text(),
              QString::fromUtf8("mars 2026 : 3 salarié(s) sous contrat (1 verrouillé(s) par la "
                                "paie)."));
    // Out of contract and locked days cannot be typed in.
    struct Cas {
        int Row, Jour;
        bool Editable;
    };
    // Days 9 and 21 lie just outside CHERIF's contract and day 10 is its first day, so a bound
    // shifted by one day would show. Row 2 is locked although DJAMEL is under contract.
    for (const Cas &c :
         {Cas{0, 1, true}, Cas{1, 9, false}, Cas{1, 10, true}, Cas{1, 21, false}, Cas{2, 15, false}}) {
        SCOPED_TRACE(testing::Message() << c.Row << "/" << c.Jour);
        EXPECT_EQ(bool(v->Table()->model()->flags(Index(f, c.Row, c.Jour)) & Qt::ItemIsEditable), c.Editable);
    }
    // The columns ahead of the days cannot be typed in either. The 2 is a column of the table's
    // model, not a grid column number.
    EXPECT_FALSE(v->Table()->model()->flags(v->Table()->model()->index(0, 2)) & Qt::ItemIsEditable);
    // Grey for the days that cannot be entered, italics for the rest days that can.
    auto dessin = [&](int ARow, int AJour) {
        TGridCellDrawInfo d;
        d.Column = v->Columns(f->ColJour1() + AJour - 1);
        d.RecordIndex = ARow;
        d.Background = Qt::white;
        // The handler is called directly, without painting. The background was set to white first,
        // so a white result means that the handler left it alone.
        v->OnCustomDrawCell(v, d);
        return d;
    };
    EXPECT_EQ(dessin(1, 9).Background, f->palette().color(QPalette::Button));
    // 11 March is a working day under contract, so here the lock alone makes the cell grey.
    EXPECT_EQ(dessin(2, 11).Background, f->palette().color(QPalette::Button));
    EXPECT_EQ(dessin(0, 9).Background, QColor(Qt::white));
    EXPECT_TRUE(dessin(0, 6).Font.italic());
    EXPECT_TRUE(dessin(0, 7).Font.italic());
    EXPECT_FALSE(dessin(0, 8).Font.italic());
    // 7 March is a rest day, but CHERIF is not under contract yet: a day that cannot be entered is
    // not put in italics.
    EXPECT_FALSE(dessin(1, 7).Font.italic());
}

TEST_F(PointageFenetre, ATypedTextIsNormalisedOrPutBackWithTheWarningNamingIt) {
    TFrKvPointage *f = Ouvrir();
    // The comma is read as a decimal mark and an overtime of zero is dropped from the text.
    Taper(f, 0, 3, QStringLiteral("7,5+0"));
    EXPECT_EQ(Cellule(f, 0, 3), QStringLiteral("7.5"));
    EXPECT_DOUBLE_EQ(Total(f, 0, 0), 2);
    // 8 hours stored on the 2nd and 7.5 typed on the 3rd; the 2 hours of overtime have their own
    // total.
    EXPECT_DOUBLE_EQ(Total(f, 0, 1), 15.5);
    Taper(f, 0, 4, QStringLiteral("cp"));
    EXPECT_EQ(Cellule(f, 0, 4), QStringLiteral("CP"));
    // CP is marked as leave, so the day goes to the leave total and not to the absences.
    EXPECT_DOUBLE_EQ(Total(f, 0, 4), 1);
    invites.Add(TPromptResult::OK);
    // Each number would do alone, but together they make 25 hours, more than a day holds.
    Taper(f, 0, 2, QStringLiteral("20+5"));
    // The refused text is replaced by what the cell held before, not by a blank.
    EXPECT_EQ(Cellule(f, 0, 2), QStringLiteral("8+2"));
    EXPECT_EQ(Messages(),
              QStringList{QString::fromUtf8(
                  "« 20+5 » n'est pas une saisie de pointage : indiquez des heures (8), des heures et des "
                  "heures supplémentaires (8+2) ou le code d'un motif d'absence.")});
    // Days 3 and 4 are counted; the refused entry on day 2 left no change to save.
    EXPECT_EQ(f->Modele().NbModifs(), 2);
    EXPECT_TRUE(f->SaisieEnCours());
    EXPECT_EQ(f->lbEtat()->text(),
              QString::fromUtf8("mars 2026 : 3 salarié(s) sous contrat (1 verrouillé(s) par la "
                                "paie), 2 journée(s) à enregistrer."));
    f->EnregistrerClick();
    EXPECT_FALSE(f->SaisieEnCours());
    // A day with a reason is stored with 0+0 hours beside it, and the untouched 2 March keeps its
    // overtime.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2, AMRANI 3 7.5+0, AMRANI 4 0+0 CP"));
}

TEST_F(PointageFenetre, FillReasonAndClearActOnTheSelectedDaysThatMayBeEntered) {
    TFrKvPointage *f = Ouvrir();
    // Thursday 5 to Monday 9 March of AMRANI and CHERIF (under contract from the 10th).
    Selectionner(f, 0, 1, 5, 9);
    // Rest days are skipped by default, so Friday 6 and Saturday 7 stay blank between days filled
    // with 7 hours.
    f->RemplirClick();
    EXPECT_EQ(
        (QStringList{Cellule(f, 0, 5), Cellule(f, 0, 6), Cellule(f, 0, 7), Cellule(f, 0, 8),
                     Cellule(f, 0, 9)}),
        (QStringList{QStringLiteral("7"), QString(), QString(), QStringLiteral("7"), QStringLiteral("7")}));
    // The 9th is one day before CHERIF's contract: filling passes over it without a message.
    EXPECT_EQ(Cellule(f, 1, 9), QString());
    // With the box cleared, rest days are filled like the others.
    f->chkIgnorerRepos()->setChecked(false);
    f->RemplirClick();
    EXPECT_EQ(Cellule(f, 0, 6), QStringLiteral("7"));
    // The stored 2 March and the five days from the 5th to the 9th.
    EXPECT_DOUBLE_EQ(Total(f, 0, 0), 6);
    // A reason over AMRANI and the locked DJAMEL: only AMRANI's days change.
    Selectionner(f, 0, 2, 8, 9);
    // Item 1 is MAL, after CP. It is not leave, so its days go to the absence total below.
    f->cbMotif()->SetItemIndex(1);
    f->MotifClick();
    EXPECT_EQ(Cellule(f, 0, 8), QStringLiteral("MAL"));
    EXPECT_EQ(Cellule(f, 2, 8), QString());
    // The 8th and the 9th now hold the reason in place of the hours they were filled with.
    EXPECT_DOUBLE_EQ(Total(f, 0, 3), 2);
    // Clearing over the stored day and a grey one.
    Selectionner(f, 0, 1, 2, 9);
    f->EffacerClick();
    EXPECT_EQ(Cellule(f, 0, 2), QString());
    EXPECT_DOUBLE_EQ(Total(f, 0, 0), 0);
    // Days out of contract or locked were in each selection, yet no command prompted about them.
    EXPECT_TRUE(invites.Asked().isEmpty());
    f->EnregistrerClick();
    // 2 March was stored and is now deleted; the other days were never saved, so clearing them
    // leaves nothing to write.
    EXPECT_EQ(Jours(), QStringLiteral("<null>"));
}

TEST_F(PointageFenetre, TheSelectionCommandsSayWhatTheyMiss) {
    // The reasons go before the window opens, so that its list has none to offer.
    Exec(QStringLiteral("DELETE FROM motifabsence"));
    TFrKvPointage *f = Ouvrir();
    invites.Add(TPromptResult::OK);
    f->MotifClick();
    // The selection is emptied by hand, so that its absence is the only thing the fill command can
    // complain about.
    Vue(f)->Table()->selectionModel()->clearSelection();
    invites.Add(TPromptResult::OK);
    f->RemplirClick();
    EXPECT_EQ(
        Messages(),
        (QStringList{
            QString::fromUtf8("Aucun motif d'absence : créez-les dans Paramètres > Ressources humaines."),
            QString::fromUtf8("Sélectionnez des cellules de jours dans la grille (cliquer-glisser ou "
                              "Maj+clic).")}));
    // Neither command changed a day before it gave up.
    EXPECT_EQ(f->Modele().NbModifs(), 0);
}

TEST_F(PointageFenetre, AMonthChangeSavesFirstAndStaysOnTheMonthWhenThatFails) {
    TFrKvPointage *f = Ouvrir();
    Taper(f, 1, 10, QStringLiteral("8"));
    // CHERIF's file goes meanwhile: the save fails, March stays with what was typed.
    Exec(QStringLiteral("DELETE FROM mvtemploye WHERE employe_id = '%1'; DELETE FROM employe WHERE id = '%1'")
             .arg(QLatin1String(PfCherif)));
    invites.Add(TPromptResult::OK);
    // Item 3 is April. Choosing it starts the save of March, so the answer to the failure message
    // had to be ready beforehand.
    f->cbMois()->SetItemIndex(3);
    // The next check reads the first prompt, so there must be one.
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_TRUE(
        invites.Asked()[0].Text.startsWith(QString::fromUtf8("Le pointage n'a pas été enregistré : ")));
    // The list was already on April: it has to be put back on March, or the screen would name one
    // month and show another.
    EXPECT_EQ(f->cbMois()->ItemIndex(), 2);
    EXPECT_EQ(f->GetInfoParams()->Mois, DateTime::EncodeDate(2026, 3, 1));
    // The caller learns of the failure through this flag, the message being for the user.
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_EQ(Cellule(f, 1, 10), QStringLiteral("8"));
    // The change is still pending, so another attempt can save it.
    EXPECT_EQ(f->Modele().NbModifs(), 1);
    // Closing cannot save either: the window stays open.
    invites.Add(TPromptResult::OK);
    EXPECT_FALSE(fenetre->close());
    // One message for each failed attempt: the month change, then the close.
    EXPECT_EQ(invites.Asked().size(), 2);
    EXPECT_EQ(Cellule(f, 1, 10), QStringLiteral("8"));
}

TEST_F(PointageFenetre, AMonthChangeOrACloseSavesWhatWasTyped) {
    TFrKvPointage *f = Ouvrir();
    Taper(f, 0, 3, QStringLiteral("8"));
    f->cbMois()->SetItemIndex(3);
    // No answer was queued: the month change saved the day without asking.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2, AMRANI 3 8+0"));
    EXPECT_EQ(f->GetInfoParams()->Mois, DateTime::EncodeDate(2026, 4, 1));
    // CHERIF's contract ended on 20 March, which leaves AMRANI and DJAMEL. The lock of EURL BETA
    // covers March only, so no locked row is mentioned.
    EXPECT_EQ(f->lbEtat()->text(), QString::fromUtf8("avril 2026 : 2 salarié(s) sous contrat."));
    EXPECT_EQ(f->ColTotaux() - f->ColJour1(), 30);
    Taper(f, 0, 1, QStringLiteral("6+1"));
    EXPECT_TRUE(fenetre->close());
    // The last entry is 1 April: the order follows the full date, not the day number shown.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2, AMRANI 3 8+0, AMRANI 1 6+1"));
    EXPECT_TRUE(invites.Asked().isEmpty());
}

// Locking a month closes its clocking at the dossier: a window opened before the lock cannot save
// it any more, nor can any statement.
TEST_F(PointageFenetre, ALockedMonthsClockingIsRefusedByTheDossier) {
    TFrKvPointage *f = Ouvrir();
    // Typed while the month is still open, so the window accepts it. The lock comes afterwards and
    // only the save can meet it.
    Taper(f, 0, 3, QStringLiteral("8"));
    Exec(QStringLiteral("INSERT INTO paie_periode_verrou (employeur_id, periode) VALUES ('%1', '2026-03-01')")
             .arg(QLatin1String(PfE1)));
    invites.Add(TPromptResult::OK);
    // Closing tries to save, the dossier refuses, and the window stays open with its change.
    EXPECT_FALSE(fenetre->close());
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(
        invites.Asked()[0].Text,
        QString::fromUtf8("Le pointage n'a pas été enregistré : Le mois 03/2026 est verrouillé par la paie : "
                          "le pointage de AMRANI Ali ne peut plus être modifié."))
        << "the sentence alone, the statement kept for the log";
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2"));
    EXPECT_EQ(Cellule(f, 0, 3), QStringLiteral("8")) << "what was typed stays on screen";

    // Any statement: a new day, a change, a removal of a day of the locked month.
    const struct {
        const char *Sql;
    } ecritures[] = {
        {"INSERT INTO pointage (employe_id, datepointage, hrtrav) VALUES ('%1', '2026-03-04', 8)"},
        {"UPDATE pointage SET hrtrav = 6 WHERE employe_id = '%1' AND datepointage = '2026-03-02'"},
        {"UPDATE pointage SET datesuppression = now() WHERE employe_id = '%1'"},
        {"DELETE FROM pointage WHERE employe_id = '%1'"},
        {"INSERT INTO pointage (employe_id, datepointage, hrtrav) VALUES ('%1', '2026-03-02', 6) "
         "ON CONFLICT (employe_id, datepointage) DO UPDATE SET hrtrav = EXCLUDED.hrtrav"},
        // moved out of the locked month is a change of it too
        {"UPDATE pointage SET datepointage = '2026-04-02' WHERE employe_id = '%1'"},
    };
    // These statements go straight to the dossier without the window, so a refusal cannot come
    // from the grid's own rules. The upsert names a day already stored, so it reaches its update
    // branch.
    for (const auto &e : ecritures) {
        SCOPED_TRACE(e.Sql);
        EXPECT_THROW(Exec(QString::fromLatin1(e.Sql).arg(QLatin1String(PfAmrani))), std::exception);
    }
    // An error alone would not prove that the row was spared, so the table is read again after the
    // refusals.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2"));
    // A day already clocked and left as it is (a script run again) is no change.
    Exec(QStringLiteral(
             "INSERT INTO pointage (employe_id, datepointage, hrtrav) VALUES ('%1', '2026-03-02', 6) "
             "ON CONFLICT (employe_id, datepointage) DO NOTHING")
             .arg(QLatin1String(PfAmrani)));
    // The day still shows 8 hours, not the 6 of the statement: the conflict left the row alone,
    // and the lock did not object.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 8+2"));
    // Another month, and the month again once unlocked, are written.
    Exec(QStringLiteral(
             "INSERT INTO pointage (employe_id, datepointage, hrtrav) VALUES ('%1', '2026-04-01', 7)")
             .arg(QLatin1String(PfAmrani)));
    // The lock is removed first, so the update that follows in the same call finds the month open.
    Exec(QStringLiteral(
             "DELETE FROM paie_periode_verrou WHERE employeur_id = '%1';"
             "UPDATE pointage SET hrtrav = 6 WHERE employe_id = '%2' AND datepointage = '2026-03-02'")
             .arg(QLatin1String(PfE1), QLatin1String(PfAmrani)));
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 6+2, AMRANI 1 7+0"));
    // The window still holds the 8 hours typed on 3 March, and with the lock gone the close can
    // write them.
    EXPECT_TRUE(fenetre->close());
    // 2 March keeps the 6 written meanwhile, although the window was loaded with 8: only changed
    // days are saved.
    EXPECT_EQ(Jours(), QStringLiteral("AMRANI 2 6+2, AMRANI 3 8+0, AMRANI 1 7+0"));
}

TEST_F(PointageFenetre, AMonthWithoutEmployeesShowsItsEmptyText) {
    // The earliest contract of the setup starts in 2020, so no employee is found in this month.
    TFrKvPointage *f = Ouvrir(DateTime::EncodeDate(2001, 1, 1));
    EXPECT_EQ(Vue(f)->DataController()->RecordCount(), 0);
    EXPECT_EQ(Vue(f)->OptionsView().NoDataToDisplayInfoText,
              QString::fromUtf8("Aucun salarié sous contrat pendant ce mois"));
    // The status line still gives its count, 0, while the grid shows its own text.
    EXPECT_EQ(f->lbEtat()->text(), QString::fromUtf8("janvier 2001 : 0 salarié(s) sous contrat."));
}
