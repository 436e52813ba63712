#pragma once

#include "storage/Failure.h"

#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <QCoreApplication>
#include <QString>
#include <QUrl>

// Texts and file names between Qt and UNO, and the failures of UNO calls as the program reports them.
namespace UnoText {

inline rtl::OUString toUno(const QString &text)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), sal_Int32(text.size()));
}

inline QString fromUno(const rtl::OUString &text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getStr()), text.getLength());
}

inline rtl::OUString fileUrl(const QString &path)
{
    return toUno(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

inline QString tr(const char *text)
{
    return QCoreApplication::translate("CalcOffice", text);
}

// A failure whose message says what could not be done, with LibreOffice's own words on a line below.
inline Failure failure(const QString &what, const com::sun::star::uno::Exception &cause)
{
    const QString detail = fromUno(cause.Message);
    return Failure(detail.isEmpty() ? what : what + QLatin1Char('\n') + detail);
}

} // namespace UnoText
