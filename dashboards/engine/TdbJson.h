#pragma once
// The lenient readers of the dashboards' JSON documents (catalogue rows, definitions, custom
// sources): a wrong kind of value never fails, it gives the default.

#include "platform/JsonFull.h"

#include <QtCore/QStringList>
#include <cmath>

#include <QtCore/QString>

namespace TdbJson {

// The member of an object; nullptr when the value is no object or the member is absent.
inline const TJsonValue *Membre(const TJsonValue &AObjet, const char *ANom) {
    if (!AObjet.is_object())
        return nullptr;
    const auto it = AObjet.find(ANom);
    return it == AObjet.end() ? nullptr : &*it;
}

// A value as text: a string without its quotes, a number or Boolean as written; empty for null,
// an object or an array.
inline QString TexteValeur(const TJsonValue &AValeur) {
    if (AValeur.is_string())
        return Json::FromStd(AValeur.get<std::string>());
    if (AValeur.is_number() || AValeur.is_boolean())
        return Json::FromStd(AValeur.dump());
    return QString();
}

inline QString Texte(const TJsonValue &AObjet, const char *ANom) {
    const TJsonValue *v = Membre(AObjet, ANom);
    return v ? TexteValeur(*v) : QString();
}

// Only the JSON value true.
inline bool Drapeau(const TJsonValue &AObjet, const char *ANom) {
    const TJsonValue *v = Membre(AObjet, ANom);
    return v && v->is_boolean() && v->get<bool>();
}

// Only from a JSON number (a float rounded to the nearest integer).
inline int Entier(const TJsonValue &AObjet, const char *ANom, int ADefaut) {
    const TJsonValue *v = Membre(AObjet, ANom);
    if (!v || !v->is_number())
        return ADefaut;
    if (v->is_number_float())
        return static_cast<int>(std::llround(v->get<double>()));
    return static_cast<int>(v->get<int64_t>());
}

inline bool Nombre(const TJsonValue &AObjet, const char *ANom, double &AValeur) {
    const TJsonValue *v = Membre(AObjet, ANom);
    if (!v || !v->is_number())
        return false;
    AValeur = v->get<double>();
    return true;
}

// The text of every element of an array member (none when the member is no array).
inline QStringList Textes(const TJsonValue &AObjet, const char *ANom) {
    QStringList r;
    const TJsonValue *v = Membre(AObjet, ANom);
    if (v && v->is_array())
        for (const TJsonValue &e : *v)
            r << TexteValeur(e);
    return r;
}

// Parses a text into an object; false (AObjet untouched) when it is not one.
inline bool ParserObjet(const QString &ATexte, TJsonValue &AObjet) {
    if (ATexte.trimmed().isEmpty())
        return false;
    try {
        TJsonValue v = Json::Parse(ATexte);
        if (!v.is_object())
            return false;
        AObjet = std::move(v);
        return true;
    } catch (const EJsonError &) {
        // Not JSON: the caller takes its default, as for any other wrong value.
        return false;
    }
}

// Sets a member in place of one of that name, at the end of the object.
inline void Remplacer(TJsonValue &AObjet, const char *ANom, TJsonValue AValeur) {
    AObjet.erase(ANom);
    AObjet[ANom] = std::move(AValeur);
}

} // namespace TdbJson
