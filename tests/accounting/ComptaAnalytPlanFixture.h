#pragma once
// A dossier for the analytic plan: the periods and rights of ComptaDossierTest, an empty plan,
// and helpers that run the plan's server functions and read their answers.

#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/Exception.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>

class ComptaAnalytDossierTest : public ComptaDossierTest {
protected:
    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LibererInfoUserDossier(); // the session reads the fixture's current period
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM compta_analyt_ventilations; DELETE FROM compta_analyt_repartitions;"
            "DELETE FROM compta_analyt_cle_lignes; DELETE FROM compta_analyt_cles;"
            "UPDATE compta_analyt_sections SET parent_id = NULL; DELETE FROM compta_analyt_sections;"
            "DELETE FROM compta_analyt_axes; DELETE FROM magazin;"));
    }
    void TearDown() override {
        LibererInfoUserDossier();
        ComptaDossierTest::TearDown();
    }

    // The first column of the first row of a statement, as text ("<aucune>" without a row,
    // "<null>" for null).
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    // The server's sentence of the refusal a statement meets, empty when it passes.
    QString Refus(const QString &ASql) {
        try {
            db->ExecuteDirect(ASql);
        } catch (const Exception &e) {
            QString m = e.Message();
            const int i = int(m.indexOf(QLatin1String("ERROR:  ")));
            if (i >= 0)
                m = m.mid(i + 8);
            return m.section(QLatin1Char('\n'), 0, 0).trimmed();
        }
        return QString();
    }
    // A new axis (source manuel unless given); answers its id as text.
    QString Axe(const char *ACode, int AOrdre = 1, const char *ASource = "manuel") {
        return Valeur(QStringLiteral("SELECT public.compta_analyt_enregistrer_axe(NULL, '%1', 'Axe %1', %2, "
                                     "'{6,7}', false, 'avertir', '%3', true)")
                          .arg(QLatin1String(ACode))
                          .arg(AOrdre)
                          .arg(QLatin1String(ASource)));
    }
    // A new section of an axis (parent empty: root); answers its id as text.
    QString Section(const QString &AAxe, const char *ACode, const char *ANature = "principale",
                    const QString &AParent = QString(), bool AImputable = true, bool AActif = true) {
        return Valeur(
            QStringLiteral("SELECT public.compta_analyt_enregistrer_section(NULL, '%1', %2, '%3', "
                           "'Section %3', '%4', %5, '', NULL, NULL, %6)")
                .arg(AAxe, AParent.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(AParent),
                     QLatin1String(ACode), QLatin1String(ANature),
                     AImputable ? QStringLiteral("true") : QStringLiteral("false"),
                     AActif ? QStringLiteral("true") : QStringLiteral("false")));
    }
};
