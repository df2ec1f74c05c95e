/*
 * Turns the page's asynchronous script callback into a call that waits for the answer.
 */
#include "TestTools.h"

#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <optional>

QVariant runJavaScript(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    // Shared with the callback, which may still run after a timeout ended this call.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, timeoutMs))
        qWarning("The page did not answer: %s", qPrintable(script));
    return result->value_or(QVariant());
}
