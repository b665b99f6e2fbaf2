/*
 * Reads accounting answers into a JSON tree whose numbers are all strings, then serves typed
 * values out of it by key. Lire and EssayerObjet both run the SAX reader below, and LireObjet adds
 * a caller's message on failure. Guid and Montant start from Texte, so the rules for a missing key
 * or a null are settled in one place. The last two functions go the other way and build PostgreSQL
 * array literals.
 */
#include "accounting/ComptaJson.h"

#include "platform/JsonFull.h"

#include <QtCore/QDate>

#include <string>
#include <vector>

namespace {

// Builds the document with each number held as the string of its own text: nlohmann hands the
// text of a floating number to a SAX reader, and the text of an integer is its decimal form.
class TLecteurComptaJson {
public:
    explicit TLecteurComptaJson(TJsonValue &ARacine) : FRacine(ARacine) {}

    bool null() { return Poser(TJsonValue()); }
    bool boolean(bool v) { return Poser(TJsonValue(v)); }
    // Reached for integers that fit 64 bits; nlohmann passes a longer one to number_float with its
    // source text, so its digits survive too.
    bool number_integer(TJsonValue::number_integer_t v) { return Poser(TJsonValue(std::to_string(v))); }
    bool number_unsigned(TJsonValue::number_unsigned_t v) { return Poser(TJsonValue(std::to_string(v))); }
    bool number_float(TJsonValue::number_float_t, const std::string &s) { return Poser(TJsonValue(s)); }
    bool string(std::string &s) { return Poser(TJsonValue(std::move(s))); }
    // JSON text has no binary values; returning false would stop the parse.
    bool binary(TJsonValue::binary_t &) { return false; }
    bool start_object(std::size_t) {
        FPile.push_back(Placer(TJsonValue::object()));
        return true;
    }
    bool key(std::string &k) {
        // Kept until the value arrives. Placer uses it before a nested object can overwrite it, so
        // one field is enough at any depth.
        FCle = std::move(k);
        return true;
    }
    bool end_object() {
        FPile.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        FPile.push_back(Placer(TJsonValue::array()));
        return true;
    }
    bool end_array() {
        FPile.pop_back();
        return true;
    }
    // Returning false makes sax_parse return false; the message stays in FErreur for Lire to
    // raise.
    bool parse_error(std::size_t APosition, const std::string &, const nlohmann::detail::exception &AErreur) {
        FErreur = QString::fromUtf8(AErreur.what());
        FPosition = APosition;
        return false;
    }

    QString FErreur;
    std::size_t FPosition = 0;

private:
    bool Poser(TJsonValue AValeur) {
        Placer(std::move(AValeur));
        return true;
    }
    // Attaches a value to the innermost open container, or makes it the root, and returns its
    // address. These addresses stay valid on FPile because a container gets no new element while
    // one of its children is still open. For a duplicate key the last value wins.
    TJsonValue *Placer(TJsonValue AValeur) {
        if (FPile.empty()) {
            FRacine = std::move(AValeur);
            return &FRacine;
        }
        TJsonValue &parent = *FPile.back();
        if (parent.is_array()) {
            parent.push_back(std::move(AValeur));
            return &parent.back();
        }
        TJsonValue &membre = parent[FCle];
        membre = std::move(AValeur);
        return &membre;
    }

    TJsonValue &FRacine;
    std::vector<TJsonValue *> FPile;
    std::string FCle;
};

} // namespace

namespace ComptaJson {

TJsonValue Lire(const QString &ATexte) {
    TJsonValue racine;
    TLecteurComptaJson lecteur(racine);
    const std::string texte = ATexte.toStdString();
    if (!TJsonValue::sax_parse(texte, &lecteur))
        throw EJsonError(lecteur.FErreur.isEmpty() ? QStringLiteral("JSON invalide") : lecteur.FErreur);
    return racine;
}

bool EssayerObjet(const QString &ATexte, TJsonValue &AObjet) {
    TJsonValue racine;
    TLecteurComptaJson lecteur(racine);
    const std::string texte = ATexte.toStdString();
    // AObjet is written only on success, so a caller keeps its former value after a failure.
    if (!TJsonValue::sax_parse(texte, &lecteur) || !racine.is_object())
        return false;
    AObjet = std::move(racine);
    return true;
}

TJsonValue LireObjet(const QString &ATexte, const QString &AMessage) {
    TJsonValue objet;
    if (!EssayerObjet(ATexte, objet))
        throw Exception(AMessage);
    return objet;
}

QString Texte(const TJsonValue &AObjet, const char *ACle) {
    if (!AObjet.is_object())
        return {};
    const auto it = AObjet.find(ACle);
    if (it == AObjet.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string &>());
    if (it->is_boolean())
        return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (it->is_number()) // a document built elsewhere than by Lire
        return QString::fromStdString(it->dump());
    return {};
}

TGUID Guid(const TJsonValue &AObjet, const char *ACle) {
    const QString texte = Texte(AObjet, ACle);
    if (texte.isEmpty())
        return {};
    // The stored text has no braces and TextToGuid is given them.
    return TextToGuid(u'{' + texte + u'}');
}

TMontant Montant(const TJsonValue &AObjet, const char *ACle) {
    return TMontant::Lire(Texte(AObjet, ACle));
}

TDateTime Date(const QString &ATexte) {
    // Anything after the tenth character is ignored: "2024-03-15T08:00" gives 2024, 3 and 15. The
    // separators are not checked.
    if (ATexte.size() < 10)
        return 0;
    auto nombre = [&ATexte](int ADebut, int ALongueur) {
        bool ok = false;
        const int v = ATexte.mid(ADebut, ALongueur).toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("« %1 » n'est pas une date correcte").arg(ATexte));
        return v;
    };
    return DateTime::EncodeDate(nombre(0, 4), nombre(5, 2), nombre(8, 2));
}

QString TexteDate(TDateTime ADate) {
    if (ADate == 0)
        return {};
    return DateTime::ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

QString TableauTextes(const QStringList &AElements) {
    QString literal = QStringLiteral("{");
    for (qsizetype i = 0; i < AElements.size(); ++i) {
        if (i)
            literal += u',';
        literal += u'"';
        for (QChar c : AElements[i]) {
            // Inside a quoted array element only these two characters are special; commas, braces
            // and the word NULL stay plain text. The element a"b becomes "a\"b".
            if (c == u'"' || c == u'\\')
                literal += u'\\';
            literal += c;
        }
        literal += u'"';
    }
    return literal + u'}';
}

QString TableauUuid(const QList<TGUID> &AIds) {
    QStringList textes;
    textes.reserve(AIds.size());
    for (const TGUID &id : AIds)
        textes << GuidToText(id);
    // No quoting needed: a GUID's text holds only hexadecimal digits and hyphens.
    return u'{' + textes.join(u',') + u'}';
}

} // namespace ComptaJson
