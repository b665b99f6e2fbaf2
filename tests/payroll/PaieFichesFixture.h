#pragma once
// A dossier with the demo payroll reference (the demo file of the employer, categories, reasons,
// pay items, dated constants and scales and the STANDARD model, run as it stands) and helpers to
// make employees, contracts, clocked days, slips and entries, and to read them back.

#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace PaieFichesTest {

inline const char *const Employeur = "0190a1b2-0280-7000-8001-000000000001";
inline const char *const Cadres = "0190a1b2-0280-7000-8002-000000000001";
inline const char *const Standard = "0190a1b2-0280-7000-8009-000000000001";

inline TGUID G(const QString &s) {
    TGUID g;
    TryTextToGuid(s, g);
    return g;
}

// One computed line as the dossier wrote it.
struct TLigne {
    double nombre = 0, base = 0, taux = 0, gain = 0, retenue = 0, patronal = 0;
    bool saisie = false;
};

// The dated legal values in force on a month's last day, read from the rows of the dossier.
struct TLegal {
    QMap<QString, double> constantes;
    std::vector<std::pair<double, double>> tranches; // lower bound, rate in percent

    double Bareme(double AMontant) const {
        double r = 0;
        for (size_t i = 0; i < tranches.size(); ++i) {
            const double haut = i + 1 < tranches.size() ? tranches[i + 1].first : 1e300;
            if (AMontant > tranches[i].first)
                r += (std::min(AMontant, haut) - tranches[i].first) * tranches[i].second / 100;
        }
        return r;
    }
    // The monthly tax on a taxable amount: the scale on the amount rounded down to 10 DA, less
    // the bounded abatement; nothing up to the exemption, smoothed up to its ceiling.
    double Irg(double AImposable) const {
        const double base = std::floor(AImposable / 10) * 10;
        const double b = Bareme(base);
        const double abat = std::min(
            std::max(b * constantes.value("IRG_ABATTEMENT") / 100, constantes.value("IRG_ABATTEMENT_MIN")),
            constantes.value("IRG_ABATTEMENT_MAX"));
        double irg = b - abat;
        if (base <= constantes.value("IRG_EXONERATION"))
            irg = 0;
        else if (base < constantes.value("IRG_LISSAGE"))
            irg = irg * 137 / 51 - 27925.0 / 8;
        return std::round(irg * 100) / 100;
    }
};

inline double Centime(double v) {
    return std::round(v * 100) / 100;
}

// The days of a month that are not Fridays nor Saturdays.
inline int JoursOuvrables(const QDate &AMois) {
    int n = 0;
    for (QDate d = AMois; d.month() == AMois.month(); d = d.addDays(1))
        n += d.dayOfWeek() != 5 && d.dayOfWeek() != 6;
    return n;
}

class PaieFichesBase : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin(QStringLiteral(
            "TRUNCATE employe, mvtemploye, employeur, catpersonel, motifabsence, facture, listfacture, "
            "paie_pret, "
            "paie_modele, paie_constante, paie_bareme, paie_periode_verrou, pointage CASCADE;"
            "DELETE FROM article_paie; DELETE FROM article WHERE typex = 13;"
            "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7;"
            "INSERT INTO catclient (categorie, typex, fmtcode) VALUES ('Personnel', 7, 'SAL###');"));
        QFile f(VelmorTest::SourceDir() + QStringLiteral("/sql/dossier/demo/280_paie_reference_demo.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        Exec(QString::fromUtf8(f.readAll()));
        // The demo's categories pay by its standard model; these tests give each slip its model
        // themselves, or none, and the categories name none.
        Exec(QStringLiteral("UPDATE catpersonel SET modelpaie_id = NULL"));
    }

    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }

    QString Texte(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->RecordCount() == 0 || q->IsNull(0, 0) ? QStringLiteral("<null>") : q->AsString(0);
    }
    double Nombre(const QString &ASql) { return Texte(ASql).toDouble(); }

    // An employee of the demo employer with its contracts: entry, exit ("" while it runs), salary.
    QString Employe(const char *ANom,
                    std::initializer_list<std::tuple<const char *, const char *, double>> AContrats,
                    const char *AEmployeur = Employeur) {
        const QString id = GuidToText(TGUID::New());
        Exec(QStringLiteral(
                 "INSERT INTO employe (id, codemploy_id, nom, prenom) VALUES ('%1', %2, '%3', 'Test')")
                 .arg(id,
                      AEmployeur ? QStringLiteral("'%1'").arg(QLatin1String(AEmployeur))
                                 : QStringLiteral("NULL"),
                      QLatin1String(ANom)));
        for (const auto &[entree, sortie, salaire] : AContrats)
            Exec(
                QStringLiteral(
                    "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, salaire, "
                    "nbhrtrav) VALUES ('%1', '%2', '%3', %4, %5, 8)")
                    .arg(id, QLatin1String(Cadres), QLatin1String(entree),
                         *sortie ? QStringLiteral("'%1'").arg(QLatin1String(sortie)) : QStringLiteral("NULL"))
                    .arg(salaire, 0, 'f', 2));
        return id;
    }
    // Clocks every working day of the month at 8 hours, the days given with their reason.
    void Pointer(const QString &AEmploye, const QDate &AMois, const QMap<int, QString> &AMotifs) {
        for (QDate d = AMois; d.month() == AMois.month(); d = d.addDays(1)) {
            if (d.dayOfWeek() == 5 || d.dayOfWeek() == 6)
                continue;
            const QString motif = AMotifs.value(d.day());
            Exec(QStringLiteral("INSERT INTO pointage (employe_id, datepointage, hrtrav, motifabsence_id) "
                                "SELECT '%1', '%2', %3, (SELECT id FROM motifabsence WHERE code = '%4')")
                     .arg(AEmploye, d.toString(Qt::ISODate),
                          motif.isEmpty() ? QStringLiteral("8") : QStringLiteral("0"), motif));
        }
    }
    QString Fiche(const QString &AEmploye, const char *AMois) {
        return Texte(QStringLiteral("SELECT paie_creer_fiche('%1', '%2', '%3')")
                         .arg(AEmploye, QLatin1String(AMois), QLatin1String(Standard)));
    }
    void Saisie(const QString &AFiche, const char *ACode, const char *ANombre, const char *ABase,
                const char *ATaux, const char *AMontant) {
        Exec(QStringLiteral("INSERT INTO paie_saisie (facture_id, article_id, nombre, base, taux, montant) "
                            "SELECT '%1', article_id, %2, %3, %4, %5 FROM article_paie WHERE code = '%6'")
                 .arg(AFiche, QLatin1String(ANombre), QLatin1String(ABase), QLatin1String(ATaux),
                      QLatin1String(AMontant), QLatin1String(ACode)));
    }
    void Calculer(const QString &AFiche) {
        Exec(QStringLiteral("SELECT paie_calculer_fiche('%1')").arg(AFiche));
    }
    // The error text of a computation, empty when it ran.
    QString Refus(const QString &AFiche) {
        try {
            Calculer(AFiche);
        } catch (const std::exception &e) {
            return MessageUtilisateur(e);
        }
        return {};
    }

    QMap<QString, TLigne> Lignes(const QString &AFiche) {
        QMap<QString, TLigne> r;
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT ap.code, lp.nombre, lp.base, lp.taux, lp.gain, lp.retenue, lp.patronal, lp.saisie "
                "FROM listfacture l JOIN listfacture_paie lp ON lp.listfacture_id = l.id "
                "JOIN article_paie ap ON ap.article_id = l.codeart_id WHERE l.codefact_id = '%1' "
                "ORDER BY l.nordre")
                .arg(AFiche),
            true);
        q->Execute();
        for (; !q->Eof(); q->Next())
            r[q->AsString(0)] = {q->AsFloat64(1), q->AsFloat64(2), q->AsFloat64(3), q->AsFloat64(4),
                                 q->AsFloat64(5), q->AsFloat64(6), q->AsBoolean(7)};
        return r;
    }
    // A total of the slip's payroll header.
    double Total(const QString &AFiche, const char *AColonne) {
        return Nombre(QStringLiteral("SELECT %1 FROM facture_paie WHERE facture_id = '%2'")
                          .arg(QLatin1String(AColonne), AFiche));
    }

    TLegal Legal(const QDate &AMois) {
        TLegal l;
        const QString fin = AMois.addMonths(1).addDays(-1).toString(Qt::ISODate);
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT c.code, (SELECT v.valeur FROM paie_constante_valeur v WHERE v.constante_id = c.id "
                "AND v.datesuppression IS NULL AND v.dateeffet <= '%1' ORDER BY v.dateeffet DESC LIMIT 1)"
                "::float8 FROM paie_constante c WHERE c.datesuppression IS NULL")
                .arg(fin),
            true);
        q->Execute();
        for (; !q->Eof(); q->Next())
            l.constantes[q->AsString(0)] = q->AsFloat64(1);
        auto t = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT t.borne::float8, t.taux::float8 FROM paie_bareme_tranche t JOIN paie_bareme b ON "
                "b.id = t.bareme_id AND b.code = 'IRG' WHERE t.datesuppression IS NULL AND t.dateeffet = "
                "(SELECT max(dateeffet) FROM paie_bareme_tranche x WHERE x.bareme_id = b.id AND "
                "x.datesuppression IS NULL AND x.dateeffet <= '%1') ORDER BY t.borne")
                .arg(fin),
            true);
        t->Execute();
        for (; !t->Eof(); t->Next())
            l.tranches.emplace_back(t->AsFloat64(0), t->AsFloat64(1));
        return l;
    }
};

} // namespace PaieFichesTest
