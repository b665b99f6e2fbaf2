// Speed of the picture import: 300 pictures of 1000 × 800 written onto 300 articles by a whole
// run (walk, search, decode, scale, encode, write), against decoding, scaling and encoding the
// same pictures alone, in the same run. Target: the import within 1.3 times that work, since its
// two statements are prepared once and the database writes add little. Each round alternates
// which side runs first; the best of the rounds is kept for each. The bench fails when either side
// handled another number of pictures than the folder holds, or the import reported errors.
//
// Arguments: [rounds, default 3]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchSupport.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "stock/ImportPhotos.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kImages = 300;

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    QTemporaryDir dossier;
    // Pictures with some detail, so that encoding them costs what real photographs cost.
    for (int i = 0; i < kImages; ++i) {
        QImage img(1000, 800, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((i * 7) % 360, 120, 200));
        QPainter p(&img);
        for (int k = 0; k < 40; ++k)
            p.fillRect((k * 37 + i) % 900, (k * 53) % 700, 100, 100,
                       QColor::fromHsv((k * 29) % 360, 200, 150));
        p.end();
        img.save(dossier.filePath(QStringLiteral("B%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    }
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_photos"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        TKvPgSql::CreateWrite(
            QStringLiteral("insert into article (codearticle, designation) select 'B' || "
                           "lpad(g::text, 4, '0'), 'Article ' || g from generate_series(0, %1) g")
                .arg(kImages - 1),
            true)
            ->Execute();

        double seul = 1e300, import = 1e300;
        int ecrites = 0, converties = 0;
        auto parSeul = [&] {
            converties = 0;
            QElapsedTimer t;
            t.start();
            ParcourirDossierImages(dossier.path(), [&](const QString &AChemin) {
                TConvertisseurImages c(40 * 1024);
                c.Convertir(AChemin);
                ++converties;
                return true;
            });
            seul = std::min(seul, double(t.nsecsElapsed()) / 1e6);
            return converties == kImages;
        };
        auto parImport = [&] {
            QElapsedTimer t;
            t.start();
            TImportPhotos run(db.get(), {dossier.path(), true, 40}, nullptr);
            run.Executer({}, {});
            import = std::min(import, double(t.nsecsElapsed()) / 1e6);
            ecrites = run.nbImage;
            if (!run.FOutErreur.isEmpty()) {
                std::fprintf(stderr, "errors: %s\n", qPrintable(run.FOutErreur.first()));
                return false;
            }
            return ecrites == kImages;
        };
        if (!EnAlternance(rounds, parSeul, parImport)) {
            std::fprintf(stderr, "pictures handled: %d alone, %d written by the import, %d in the folder\n",
                         converties, ecrites, kImages);
            code = 1;
        }
        std::printf("decode, scale and encode %d pictures alone: %.1f ms\n", kImages, seul);
        std::printf("import run (%d pictures written): %.1f ms\n", ecrites, import);
        std::printf("ratio: %.2f (target <= 1.30)\n", import / seul);
        if (import > 1.3 * seul) {
            std::printf("target missed\n");
            code = 1;
        }
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
