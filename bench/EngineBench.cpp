// Speed of the document computation: every line of a document through calculHorizontal (one
// pass, as calculVertical runs it), then CalCulMontantTotaux, on 1 000 and 10 000 lines in the
// same run. Two documents: a sales invoice (discounts, VAT, unit taxes, margins) and an import
// file (freight spread over the lines, charges shared by quantity and value, customs receipts).
// Targets: the 10 000-line pass within 11 times the 1 000-line one (nothing summed over all lines
// for each line), and under 10 ms (a few times the 1.5-3.5 ms measured on a shared machine). Each
// time is the best of the rounds, on the processor time of the thread (wall time is printed too).
// The bench fails when a document's totals differ from one measure or round to another.
//
// A 1 000-line document (about 630 KB of lines) stays in the processor's caches and a 10 000-line
// one does not, so one small document against one large mostly measures the memory hierarchy,
// warm or cold. The ratio is therefore judged against ten 1 000-line documents computed one
// after the other from cold caches (a 64 MB buffer is written first): the same number of lines
// and the same memory as the large document, so that only growth of the work per line shows.
// The ratios against one small document, warm and cold, are printed beside it; the warm one is
// judged too, within 30 times: measured 11 to 23 here, the small document's lines staying in the
// caches and the large one's not (100 000 lines against 10 000, both out of the caches, give 11),
// while a per-line cost that grew with the document would give about 100.
//
// Arguments: [rounds, default 31]

#include "bench/BenchSupport.h"
#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <time.h>
#include <vector>

namespace {

std::vector<TLigneCalcul> Lignes(int count) {
    std::vector<TLigneCalcul> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TLigneCalcul &l = v[size_t(i)];
        l.codeart_id = TGUID::New();
        l.typeart = i % 17 == 0 ? 5 : 2;
        l.quantite = 1 + i % 23;
        l.prixuht = 10 + i % 400;
        l.puadevise = 1 + i % 90;
        l.remise = i % 5;
        l.tva = i % 2 ? 19 : 9;
        l.taxe = i % 3;
        l.poids = 0.5;
        l.volume = 0.1;
        l.taxeunip = 0.2;
        l.qutcarton = 12;
        l.qutgratuite = i % 11 == 0 ? 10 : 0;
        l.quantgratuite = l.qutgratuite != 0 ? l.quantite / l.qutgratuite : 0;
        l.cump = l.prixuht * 0.7;
        if (i % 29 == 0)
            l.longueur = 2;
    }
    return v;
}

void Preparer(TContexteCalcul &ctx, int32_t kind, TCalCulDistribCharge &charges) {
    ctx.Categorie = TCategorieCalcul(kind);
    ctx.Categorie.Flgtva = true;
    ctx.Categorie.Flgtaxe = true;
    ctx.Categorie.Flgmarge = true;
    ctx.Categorie.AffMarge = true;
    ctx.Categorie.ModifPrix = true;
    ctx.Categorie.ModeRemise = 1;
    ctx.Categorie.CatPayRemRec.Code = TGUID::New();
    ctx.Categorie.CatPayRemRec.TypeRemise = 1;
    ctx.TypeX = kind;
    ctx.TypeListfact = kind;
    ctx.D3COURS = 148.5;
    ctx.TRANSPORT = 1200;
    ctx.IsTypeArtStockable = [](int32_t t) { return t == 2; };
    ctx.IsTypeArtCharge = [](int32_t t) { return t == 5; };
    if (kind == 5) {
        charges.CalCulChargesModule({{QVariant(5000.0), QVariant(950.0), QStringLiteral("O")},
                                     {QVariant(2500.0), QVariant(475.0), QStringLiteral("N")}},
                                    12);
        charges.CalCulChargesModule({{QVariant(90000.0), QVariant(17100.0), QStringLiteral("N")}}, 11);
        charges.CalCulChargesModule({{QVariant(3000.0), QVariant(570.0), QStringLiteral("N")}}, 10);
        ctx.Charges = &charges;
    }
}

// Writes a buffer larger than the caches, so that the next pass reads its lines from memory.
void RefroidirCaches() {
    static std::vector<char> tampon(64u << 20);
    static char n = 0;
    ++n;
    for (size_t i = 0; i < tampon.size(); i += 64)
        tampon[i] = n;
}

// One way of running the pass: `documents` documents of `count` lines each, one after the
// other, from warm or cold caches.
struct Mesure {
    int count;
    int documents;
    bool froid;
    Timing best;
    double ttc = 0;
};

// The pass over fresh copies of the documents of each measure; the time of one document (the
// total divided by their number), best of the rounds. The rounds of the measures alternate, so
// that a busy spell of the machine weighs on the large and the small documents alike instead of
// on whichever ran while it lasted, and their order is reversed every other round, so that none
// always runs first. False when two measures of the same document found different totals.
bool Mesurer(int32_t kind, std::vector<Mesure> &mesures, int rounds) {
    std::vector<std::vector<TLigneCalcul>> modeles;
    for (const Mesure &m : mesures)
        modeles.push_back(Lignes(m.count));
    for (int r = 0; r < rounds; ++r) {
        for (size_t n = 0; n < mesures.size(); ++n) {
            const size_t k = r % 2 == 0 ? n : mesures.size() - 1 - n;
            Mesure &m = mesures[k];
            std::vector<std::vector<TLigneCalcul>> docs(static_cast<size_t>(m.documents), modeles[k]);
            std::vector<TContexteCalcul> ctx(docs.size());
            std::vector<TCalCulDistribCharge> charges(docs.size());
            std::vector<std::unique_ptr<TCalculDocument>> calc;
            for (size_t i = 0; i < docs.size(); ++i) {
                Preparer(ctx[i], kind, charges[i]);
                calc.push_back(std::make_unique<TCalculDocument>(ctx[i], docs[i]));
            }
            TCalCulTotaux totaux;
            TMontantsEntete entete;
            if (m.froid)
                RefroidirCaches();
            QElapsedTimer t;
            t.start();
            const double c0 = CpuMs();
            for (const auto &c : calc)
                c->calculVertical(totaux, entete);
            m.best.cpu = std::min(m.best.cpu, (CpuMs() - c0) / m.documents);
            m.best.wall = std::min(m.best.wall, double(t.nsecsElapsed()) / 1e6 / m.documents);
            if (r > 0 && entete.ttc != m.ttc) {
                std::printf("kind %d: the %d-line document's TTC changed from %.2f to %.2f\n", kind, m.count,
                            m.ttc, entete.ttc);
                return false;
            }
            m.ttc = entete.ttc;
        }
    }
    for (const Mesure &a : mesures)
        for (const Mesure &b : mesures)
            if (a.count == b.count && (a.ttc != b.ttc || a.ttc == 0)) {
                std::printf("kind %d: the %d-line document's TTC differs between measures (%.2f, %.2f)\n",
                            kind, a.count, a.ttc, b.ttc);
                return false;
            }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 31;
    bool ok = true;
    for (const int32_t kind : {1, 5}) {
        struct Petit {
            const char *nom;
            int documents;
            bool froid;
        } const petits[] = {
            {"warm, alone", 1, false}, {"cold, alone", 1, true}, {"cold, ten in a row", 10, true}};
        std::vector<Mesure> mesures = {{10000, 1, false, {}}, {10000, 1, true, {}}};
        for (const Petit &p : petits)
            mesures.push_back({1000, p.documents, p.froid, {}});
        if (!Mesurer(kind, mesures, rounds)) {
            ok = false;
            continue;
        }
        const Timing &grandChaud = mesures[0].best, &grandFroid = mesures[1].best;
        std::printf("kind %d: 10 000 lines %.3f ms cpu (%.3f wall) warm, %.3f ms cpu (%.3f wall) cold, %.0f "
                    "lines/s cold; TTC %.2f\n",
                    kind, grandChaud.cpu, grandChaud.wall, grandFroid.cpu, grandFroid.wall,
                    10000 / (grandFroid.cpu / 1e3), mesures[1].ttc);
        for (size_t k = 0; k < std::size(petits); ++k) {
            const Petit &p = petits[k];
            const Timing &petit = mesures[k + 2].best;
            const Timing &grand = p.froid ? grandFroid : grandChaud;
            std::printf("kind %d: 1 000 lines (%s) %.3f ms cpu (%.3f wall), %.0f lines/s; ratio %.2f\n", kind,
                        p.nom, petit.cpu, petit.wall, 1000 / (petit.cpu / 1e3),
                        grand.cpu / std::max(petit.cpu, 1e-6));
            if (p.documents == 10 && grand.cpu / std::max(petit.cpu, 1e-6) > 11) {
                std::printf("kind %d: target missed (ratio of ten 1 000-line documents <= 11)\n", kind);
                ok = false;
            }
            if (!p.froid && grand.cpu / std::max(petit.cpu, 1e-6) > 30) {
                std::printf("kind %d: target missed (ratio of one warm 1 000-line document <= 30)\n", kind);
                ok = false;
            }
        }
        if (grandFroid.cpu >= 10) {
            std::printf("kind %d: target missed (10 000 lines under 10 ms)\n", kind);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
