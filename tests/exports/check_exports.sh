#!/usr/bin/env bash
# Checks the shared library's dynamic symbol table: what a host needs is exported, the
# library's internal units are not.
set -euo pipefail
library="$1"
symbols="$(nm -D --defined-only -C "$library")"

status=0
required=(
  "QuilletInitialize()" "QuilletTerminate()"
  "I18NString::I18NString" "VexException::CreateException" "VexaTraceLogger::Log"
  "BrimThrowable::what" "XMLAException::CreateSOAPFaultException" "XMLAErrorMessage::appendToBuffer"
  "XMLAUtils::parseInt32" "XMLAUtils::escapeString"
)
for name in "${required[@]}"; do
  if ! grep -qF -- "$name" <<<"$symbols"; then
    echo "missing export: $name"
    status=1
  fi
done

hidden=("XMLAMessages::registerCatalogues" "quilletLogsDirectory")
for name in "${hidden[@]}"; do
  if grep -qF -- "$name" <<<"$symbols"; then
    echo "internal symbol exported: $name"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "exports as expected"
exit "$status"
