/*
 * Imports a folder tree of pictures into the articles' media rows, one JPEG per article. The walk
 * hands each picture file to TraiterFichier, which turns its name into one or more article codes,
 * directly or through the rows of a sheet, and Importer looks up each code and writes the picture.
 * The converter remembers the last picture it made, so a file shared by several articles is
 * decoded once. Codes not found and pictures that fail become lines of FOutErreur instead of
 * ending the run. The statements are prepared in the constructor, and the connection must stay
 * usable until the destructor has restored its setting.
 */
#include "stock/ImportPhotos.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7Progress.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "stock/FeuilleCalcul.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <cmath>

namespace {

// The left join keeps articles without a picture, with aimage false. The deletion test on
// media_article sits in the join, not in the where clause, so a deleted picture counts as none
// instead of hiding its article.
const char *const SqlRecherche =
    "select a.id, m.image is not null as aimage\r\n"
    "from article a\r\n"
    "left join media_article m on m.article_id = a.id and m.datesuppression is null\r\n"
    "where a.codearticle = :codeart::text and a.datesuppression is null";

// The picture is bound once in src, then serves for the bytes, the length and the hash. The
// conflict clause relies on article_id being unique in media_article. Clearing datesuppression
// revives a deleted row, which the search has reported as no picture.
const char *const SqlEcriture =
    "with src as (select :image::bytea as image)\r\n"
    "insert into media_article (article_id, image, mime_type, size_bytes, content_hash, file_name)\r\n"
    "select :article::uuid, s.image, 'image/jpeg', octet_length(s.image), encode(sha256(s.image), 'hex'), "
    ":fichier::text\r\n"
    "from src s\r\n"
    "on conflict (article_id) do update set\r\n"
    "  image = excluded.image,\r\n"
    "  mime_type = excluded.mime_type,\r\n"
    "  size_bytes = excluded.size_bytes,\r\n"
    "  content_hash = excluded.content_hash,\r\n"
    "  file_name = excluded.file_name,\r\n"
    "  datemodif = current_timestamp,\r\n"
    "  datesuppression = null";

// Depth first, in name order. False from the callback ends the whole walk, because every level
// passes it up; a folder that does not exist lists nothing and returns true.
bool Parcourir(const QString &ADossier, const std::function<bool(const QString &)> &AFichier) {
    QDir dir(ADossier);
    // Without QDir::Hidden the listing already leaves out hidden entries and dot names.
    const QFileInfoList entrees = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &e : entrees) {
        if (e.fileName().startsWith(QLatin1Char('.')) || e.isHidden())
            continue;
        if (e.isDir()) {
            // Linked folders are not entered, since a link to a parent would make the recursion
            // endless. Linked picture files are still taken.
            if (e.isSymLink())
                continue;
            if (!Parcourir(e.filePath(), AFichier))
                return false;
        } else if (EstFichierImage(e.fileName())) {
            if (!AFichier(e.filePath()))
                return false;
        }
    }
    return true;
}

} // namespace

// Only the text from the last dot is tested, not the content: "A12.JPG" passes, "A12.jpg.txt" does
// not. A file that passes but cannot be decoded fails later in Convertir.
bool EstFichierImage(const QString &ANomFichier) {
    static const QStringList extensions = {
        QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".tif"),
        QStringLiteral(".gif"), QStringLiteral(".emf"), QStringLiteral(".ico"), QStringLiteral(".wmf")};
    const int point = int(ANomFichier.lastIndexOf(QLatin1Char('.')));
    if (point < 0)
        return false;
    const QString ext = ANomFichier.mid(point);
    for (const QString &e : extensions)
        if (ext.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Cuts at the last dot only, so "AB.12.jpg" gives "AB.12".
QString CleArticle(const QString &AChemin) {
    const QString nom = QFileInfo(AChemin).fileName();
    const int point = int(nom.lastIndexOf(QLatin1Char('.')));
    return point < 0 ? nom : nom.left(point);
}

bool ParcourirDossierImages(const QString &ADossier, const std::function<bool(const QString &)> &AFichier) {
    const QString dossier = ADossier.trimmed();
    return Parcourir(dossier.isEmpty() ? QStringLiteral(".") : dossier, AFichier);
}

// Uses the same walk and filter as Executer, so on an unchanged folder the count equals the files
// a complete run treats.
int CompterFichiersImages(const QString &ADossier) {
    int n = 0;
    ParcourirDossierImages(ADossier, [&n](const QString &) {
        ++n;
        return true;
    });
    return n;
}

// Never enlarges. Both sides shrink by the square root of the pixel ratio: 4000 x 3000 with a
// target of 1048576 gives s = 0.2956, hence 1182 x 887. The product is taken in 64 bits because
// large sides would overflow an int.
QSize TailleImageCible(const QSize &ATaille, qint64 APixels) {
    const qint64 pixels = qint64(ATaille.width()) * ATaille.height();
    if (pixels <= APixels || pixels <= 0)
        return ATaille;
    const double s = std::sqrt(double(APixels) / double(pixels));
    // nearbyint rounds under the default mode: to nearest, halves to even.
    return QSize(int(std::nearbyint(ATaille.width() * s)), int(std::nearbyint(ATaille.height() * s)));
}

TCorrespondanceImages TCorrespondanceImages::Depuis(const TFeuilleCalcul *AFeuille) {
    TCorrespondanceImages c;
    if (!AFeuille || AFeuille->RowCount() < 2)
        return c;
    // "CODE" must open the heading, while "ART" may stand anywhere in it, as in "Réf. article".
    // The first cell is tested before the second, so it wins when both match.
    auto entete = [](const QString &ATexte) {
        const QString t = QLocale().toUpper(ATexte);
        return t.startsWith(QStringLiteral("CODE")) || t.contains(QStringLiteral("ART"));
    };
    if (entete(AFeuille->Texte(0, 0))) {
        c = {1, 0, 1};
    } else if (entete(AFeuille->Texte(0, 1))) {
        c = {1, 1, 0};
    } else {
        c = {0, 0, 1};
    }
    return c;
}

// One picture name may stand on several rows; each gives its code, in sheet order, duplicates
// included. The cell must equal the whole key, case aside. With no match the list is empty and
// TraiterFichier writes nothing, not even an error line.
QStringList TCorrespondanceImages::Codes(const TFeuilleCalcul &AFeuille, const QString &ACle) const {
    QStringList codes;
    if (!Active())
        return codes;
    for (int r = FIdeb; r < AFeuille.RowCount(); ++r)
        if (AFeuille.Texte(r, FInom).compare(ACle, Qt::CaseInsensitive) == 0)
            codes.append(AFeuille.Texte(r, FIcodeart));
    return codes;
}

// The returned reference points at the remembered stream, so it holds only until the next
// conversion of another file or a call to Oublier.
const QByteArray &TConvertisseurImages::Convertir(const QString &AChemin) {
    if (!FstreamFile.isEmpty() && FstreamFile.compare(AChemin, Qt::CaseInsensitive) == 0)
        return Fstream;
    // Forgetting first means a failure below leaves nothing remembered, and the next call for that
    // path tries again.
    Oublier();
    QImageReader lecteur(AChemin);
    QImage image = lecteur.read();
    ++FDecodages;
    if (image.isNull())
        throw Exception(QStringLiteral("Image illisible (") + lecteur.errorString() + QStringLiteral(")"));
    const QSize cible = TailleImageCible(image.size(), FMaxPixels);
    // The target is already in proportion apart from rounding, so the ratio is ignored to obtain
    // exactly that size.
    if (cible != image.size())
        image = image.scaled(cible, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter ecrivain(&tampon, "jpeg");
    if (!ecrivain.write(image))
        throw Exception(QStringLiteral("Conversion en JPEG impossible (") + ecrivain.errorString() +
                        QStringLiteral(")"));
    // Stream and path are set together, only once the encoding has succeeded.
    Fstream = std::move(octets);
    FstreamFile = AChemin;
    return Fstream;
}

void TConvertisseurImages::Oublier() {
    Fstream.clear();
    FstreamFile.clear();
}

TImportPhotos::TImportPhotos(TKvPgDataBase *ADatabase, const TOptions &AOptions,
                             const TFeuilleCalcul *AFeuille)
    : FDatabase(ADatabase ? ADatabase : GetFactDatabase()), FOptions(AOptions), FTable(AFeuille),
      FCorrespondance(TCorrespondanceImages::Depuis(AFeuille)),
      FConvertisseur(qint64(AOptions.TailleImage) * 1024) {
    const QString recherche = QString::fromLatin1(SqlRecherche);
    const QString ecriture = QString::fromLatin1(SqlEcriture);
    pgSearch = TKvPgSql::CreateRead(FDatabase, recherche);
    pgUpdate = TKvPgSql::CreateWrite(FDatabase, ecriture);
    pgSearch->Prepare();
    pgUpdate->Prepare();
    // During the run pictures are committed without waiting for the server's disk: the wait
    // would cost more than converting them, and a server crash can only lose the last pictures
    // written, which a new run writes again. The session's setting is put back at the end.
    auto q =
        TKvPgSql::CreateRead(FDatabase, QStringLiteral("select current_setting('synchronous_commit'), "
                                                       "set_config('synchronous_commit', 'off', false)"));
    q->Execute();
    // Kept for the destructor: the false passed to set_config makes the change last for the
    // session, beyond the current transaction.
    FSynchronousCommit = q->AsString(0);
}

TImportPhotos::~TImportPhotos() {
    JournaliserEchec(QStringLiteral("TImportPhotos.synchronous_commit"), [this] {
        auto q = TKvPgSql::CreateRead(FDatabase,
                                      QStringLiteral("select set_config('synchronous_commit', :v, false)"));
        q->ParamByName(QStringLiteral("v"))->SetAsString(FSynchronousCommit);
        q->Execute();
    });
}

void TImportPhotos::Executer(const std::function<void()> &AApresFichier,
                             const std::function<bool()> &AArret) {
    ParcourirDossierImages(FOptions.Dossier, [&](const QString &AChemin) {
        TraiterFichier(AChemin);
        ++nbFichier;
        if (AApresFichier)
            AApresFichier();
        // The stop is asked after the file is finished and counted, so no file is left half
        // treated. The sense is reversed: true from AArret means stop, true to the walk means go
        // on.
        return !(AArret && AArret());
    });
}

void TImportPhotos::TraiterFichier(const QString &AChemin) {
    const QString cle = CleArticle(AChemin);
    // Without a usable sheet the file name itself is the article code.
    if (!FCorrespondance.Active() || !FTable) {
        Importer(AChemin, cle);
        return;
    }
    for (const QString &code : FCorrespondance.Codes(*FTable, cle))
        Importer(AChemin, code);
}

void TImportPhotos::Importer(const QString &AChemin, const QString &ACode) {
    pgSearch->ParamByName(QStringLiteral("codeart"))->SetAsString(ACode);
    pgSearch->Execute();
    if (pgSearch->RecordCount() == 0) {
        FOutErreur.append(QStringLiteral("Article introuvable : ") + ACode + QStringLiteral(" -> ") +
                          QDir::toNativeSeparators(AChemin));
        pgSearch->Close();
        return;
    }
    // The identifiers are collected and the search closed before any write. An article that
    // already has a picture is passed over without an error line unless Remplacer is set.
    std::vector<TGUID> articles;
    for (; !pgSearch->Eof(); pgSearch->Next())
        if (FOptions.Remplacer || !pgSearch->AsBoolean(1))
            articles.push_back(pgSearch->AsUuid(0));
    pgSearch->Close();
    const QString fichier = QFileInfo(AChemin).fileName();
    for (const TGUID &article : articles) {
        try {
            // Converting inside this loop means a file with no article to write is never decoded.
            const QByteArray &jpeg = FConvertisseur.Convertir(AChemin);
            pgUpdate->ParamByName(QStringLiteral("article"))->SetAsGuid(article);
            pgUpdate->ParamByName(QStringLiteral("image"))->SetAsBytes(jpeg);
            pgUpdate->ParamByName(QStringLiteral("fichier"))->SetAsString(fichier);
            pgUpdate->Execute();
            // Counts articles written, not files: one picture for three articles adds 3.
            ++nbImage;
        } catch (const std::exception &e) {
            // One picture that fails is reported with the others at the end; the run goes on.
            FOutErreur.append(QStringLiteral("Erreur : ") + QDir::toNativeSeparators(AChemin) +
                              QStringLiteral(" : ") + MessageException(e));
        }
    }
}

QString ResumeImportPhotos(qint64 AMillisecondes, int ANbImage) {
    return QStringLiteral("Temps ") + DureeEnTexte(AMillisecondes) +
           QStringLiteral(" Images enregistrées : ") + QString::number(ANbImage);
}

void EcrireFichierErreurs(const QString &AFichier, const QStringList &ALignes) {
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file
    // intact.
    QSaveFile f(AFichier);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Impossible d'écrire le fichier \"") + AFichier +
                        QStringLiteral("\" : ") + f.errorString());
    // The UTF-8 byte order mark lets readers recognise the encoding of accented text. An empty
    // list gives a file holding just the mark.
    QByteArray texte("\xEF\xBB\xBF");
    for (const QString &l : ALignes)
        texte += l.toUtf8() + "\r\n";
    f.write(texte);
    // A failed write also makes commit return false, so this one test covers both.
    if (!f.commit())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier \"") + AFichier +
                        QStringLiteral("\" : ") + f.errorString());
}
