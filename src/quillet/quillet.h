// The umbrella header of the library: everything a host program uses, from start-up and
// shut-down through the result model to the errors it catches. A host includes this one header
// and links Quillet::quillet (CMake) or quillet (pkg-config).
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/BrimMessage.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/BrimUtTimer.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NErrorCodes.h"
#include "quillet/platform/base/I18NLocale.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/dom/BrimIDOM_DOMException.h"
#include "quillet/platform/dom/BrimIDOM_Document.h"
#include "quillet/platform/dom/BrimIDOM_Element.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/BrimIDOM_Node.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/platform/soap/PloverAuthentication.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include "quillet/lib/QuilletLifecycle.h"

#include "quillet/errors/XMLAErrorMessage.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/errors/XMLAWarningMessage.h"

#include "quillet/util/XMLAUtils.h"
#include "quillet/util/XMLAttributeList.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLADiscoverTypeEnum.h"
#include "quillet/results/XMLARestrictions.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"

#include "quillet/connector/XMLAConnector.h"
