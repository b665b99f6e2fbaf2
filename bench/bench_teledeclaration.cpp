// The e-filing file of the CNAS statement written as the HR statements window writes it, from the
// rows of its grid (raw values read by column name through the grid, fields formatted, the lines
// kept, the file put in place whole), against a plain loop writing the same strings to a file
// line by line as it formats them from the same raw values held in vectors, in the same run, the
// sides alternating. A month
// of 10,000 employees, each with a computed slip and its CNAS line. Best of 5 rounds of processor
// time; target: the window's file <= 1.5 times the plain loop, both files the same bytes. Needs the
// private cluster's variables (scripts/pg-local env DIR). "--demo DATABASE [dac|irg|registre|das]"
// shows the window on the demo dossier, its last month.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/statements/RhEtats.h"
#include "platform/DateTime.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

constexpr int kSalaries = 10000;

// A month of slips written as the computation writes them: the document of kind 20 and its
// payroll header per employee, with one CNAS line (employee and employer shares).
const QStringList RemplissageTeledecl = {
    QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale, noadherent) VALUES "
        "('00000000-0000-7000-8370-000000000001', "
        "'SARL BANC', '16-1234567-89');"
        "INSERT INTO article (id, codearticle, designation, typex) VALUES "
        "('00000000-0000-7000-8371-000000000001', "
        "'CNAS', 'RETENUE CNAS', 13);"
        "INSERT INTO article_paie (article_id, code, nature, ordre, type_declar) VALUES "
        "('00000000-0000-7000-8371-000000000001', 'CNAS', 2, 100, 'CNAS');"
        "INSERT INTO employe (id, codemploy_id, matricule, nom, prenom, noss, datenais) SELECT "
        "('00000000-0000-7000-8372-' || lpad(g::text, 12, '0'))::uuid, "
        "'00000000-0000-7000-8370-000000000001', "
        "'M' || lpad(g::text, 5, '0'), 'NOM' || g, 'Prénom ' || g, lpad((840000000000 + g)::text, 12, '0'), "
        "DATE '1970-01-01' + g FROM generate_series(1, %1) g;"
        "INSERT INTO mvtemploye (employe_id, dateentree, salaire) SELECT ('00000000-0000-7000-8372-' || "
        "lpad(g::text, 12, '0'))::uuid, DATE '2015-01-01' + (g % 3000), 50000 FROM generate_series(1, %1) g;"
        "INSERT INTO facture (id, typex, codecat_id, numfact, datefact) SELECT ('00000000-0000-7000-8373-' "
        "|| "
        "lpad(g::text, 12, '0'))::uuid, 20, paie_categorie_fiche(), lpad(g::text, 6, '0'), DATE '2025-03-31' "
        "FROM generate_series(1, %1) g;"
        "INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, brut, cotisable, "
        "imposable, "
        "net, jours_travailles, heures, datecalcul) SELECT ('00000000-0000-7000-8373-' || lpad(g::text, 12, "
        "'0'))::uuid, DATE '2025-03-01', ('00000000-0000-7000-8372-' || lpad(g::text, 12, '0'))::uuid, "
        "'00000000-0000-7000-8370-000000000001', 50000 + g * 1.25, 45000 + g, 41000 + g, 38000 + g, 22, 176, "
        "now() FROM generate_series(1, %1) g;"
        "INSERT INTO listfacture (id, typex, codefact_id, codeart_id, libelle, nordre) SELECT "
        "('00000000-0000-7000-8374-' || lpad(g::text, 12, '0'))::uuid, 20, ('00000000-0000-7000-8373-' || "
        "lpad(g::text, 12, '0'))::uuid, '00000000-0000-7000-8371-000000000001', 'RETENUE CNAS', 1 "
        "FROM generate_series(1, %1) g;"
        "INSERT INTO listfacture_paie (listfacture_id, nature, base, taux, retenue, patronal) SELECT "
        "('00000000-0000-7000-8374-' || lpad(g::text, 12, '0'))::uuid, 2, 45000 + g, 9, round((45000 + g) * "
        "0.09, 2), round((45000 + g) * 0.26, 2) FROM generate_series(1, %1) g;"
        "ANALYZE facture; ANALYZE facture_paie; ANALYZE listfacture; ANALYZE listfacture_paie; ANALYZE "
        "employe;")
        .arg(kSalaries)};

void BancTeledeclParametres(TRhEtatsInfoParams &p) {
    p.TypeEtat = RhEtats::teDAC;
    p.Du = p.Au = DateTime::EncodeDate(2025, 3, 1);
}

int DemoTeledecl(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [AQuoi] {
        TRhEtatsInfoParams p;
        p.TypeEtat = AQuoi == QLatin1String("irg")        ? RhEtats::teIRG
                     : AQuoi == QLatin1String("registre") ? RhEtats::teRegistre
                     : AQuoi == QLatin1String("das")      ? RhEtats::teDAS
                                                          : RhEtats::teDAC;
        const QDate m = QDate::currentDate().addMonths(-1);
        p.Du = p.Au = DateTime::FromQDate(QDate(m.year(), m.month(), 1));
        return TFoBase::Create<TFoKvRhEtats>(nullptr, &p, false, InfoParamsClassOf<TRhEtatsInfoParams>());
    });
}

QByteArray LireFichierBanc(const QString &ANom) {
    QFile f(ANom);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoTeledecl, QStringLiteral("bench_teledeclaration"), true,
        [](TKvPgDataBase &) {
            TRhEtatsInfoParams p;
            BancTeledeclParametres(p);
            std::unique_ptr<TFoKvRhEtats> w(
                TFoBase::Create<TFoKvRhEtats>(nullptr, &p, false, InfoParamsClassOf<TRhEtatsInfoParams>()));
            TFrKvRhEtats *f = w->Frame();
            f->TerminerChargement();
            f->view()->TerminerRemplissage();
            const int n = f->view()->DataController()->RecordCount();
            QTemporaryDir dir;
            const QString fenetre = dir.filePath(QStringLiteral("DAC_CNAS_202503.csv"));
            const QString boucle = dir.filePath(QStringLiteral("boucle.csv"));
            // What the plain loop writes from: the raw cells of the file's fields for every record,
            // read from the grid beforehand, and the period; it formats and writes them as it goes.
            TKv7PgSqlGridView *v = f->view();
            const QStringList &noms = RhEtats::ColonnesTeledeclaration(RhEtats::teDAC);
            const QString periode = RhEtats::PeriodeTeledeclaration(RhEtats::teDAC, p.Du, p.Au);
            const QString entete = RhEtats::EnteteTeledeclaration(RhEtats::teDAC);
            std::vector<RhEtats::TNatureValeurRh> natures;
            for (const QString &c : noms)
                natures.push_back(c.isEmpty() ? RhEtats::TNatureValeurRh::Texte
                                              : RhEtats::NatureTypePg(
                                                    v->Lignes().ColumnType(v->ColByName(c)->DataBinding())));
            std::vector<std::vector<QVariant>> cellules(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r)
                for (const QString &c : noms)
                    cellules[size_t(r)].push_back(c.isEmpty() ? QVariant() : v->GetValueByColName(c, r));
            Timing tFenetre, tBoucle;
            const bool memes = EnAlternance(
                5,
                [&] {
                    Chronometrer(tFenetre,
                                 [&] { RhEtats::EcrireFichierRh(fenetre, f->LignesTeledeclaration()); });
                    return true;
                },
                [&] {
                    Chronometrer(tBoucle, [&] {
                        QFile out(boucle);
                        if (!out.open(QIODevice::WriteOnly))
                            return;
                        out.write("\xEF\xBB\xBF");
                        out.write(entete.toUtf8());
                        out.write("\r\n");
                        QString l;
                        for (const std::vector<QVariant> &ligne : cellules) {
                            l.clear();
                            for (size_t i = 0; i < ligne.size(); ++i) {
                                if (i > 0)
                                    l += QLatin1Char(';');
                                l += noms.at(qsizetype(i)).isEmpty()
                                         ? periode
                                         : RhEtats::ValeurTeledeclaration(ligne[i], natures[i]);
                            }
                            out.write(l.toUtf8());
                            out.write("\r\n");
                        }
                    });
                    return true;
                });
            const QByteArray a = LireFichierBanc(fenetre), b = LireFichierBanc(boucle);
            const double ratio = tFenetre.cpu / std::max(tBoucle.cpu, 0.001);
            std::printf("DAC e-filing file of %d rows (%lld bytes):\n", n, static_cast<long long>(a.size()));
            std::printf("  plain loop writing the strings: %.1f ms cpu, %.1f ms wall\n", tBoucle.cpu,
                        tBoucle.wall);
            std::printf("  window's file from its grid:    %.1f ms cpu, %.1f ms wall\n", tFenetre.cpu,
                        tFenetre.wall);
            std::printf("  ratio %.2f (target <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
            if (n != kSalaries || !memes || a.isEmpty() || a != b) {
                std::printf("  the two files differ (%d rows)\n", n);
                return 1;
            }
            return ratio <= 1.5 ? 0 : 1;
        },
        RemplissageTeledecl);
}
