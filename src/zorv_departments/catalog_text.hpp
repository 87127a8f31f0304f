#pragma once

#include <string_view>

namespace zavuro {

// The institution's department codes, one per line, CR LF between lines and
// none after the last. The order carries no meaning: the catalog is sorted
// when it is built.
inline constexpr std::string_view kDepartmentCatalogText =
    "CSCI\r\nCHEM\r\nJAPN\r\nGEOL\r\nAGEC\r\nSOC\r\nWRIT\r\nWGS\r\nATHL\r\nRECM\r\n"
    "ACC\r\nENVE\r\nSTAT\r\nNEUR\r\nEDLF\r\nMGMT\r\nRELC\r\nFILM\r\nAERO\r\nGENE\r\n"
    "CRJ\r\nMATH\r\nGEOG\r\nENGL\r\nASL\r\nGRK\r\nENVS\r\nHUM\r\nTEE\r\nBUS\r\n"
    "ECOL\r\nBIOE\r\nECE\r\nAFST\r\nLATN\r\nKOR\r\nEIME\r\nC&I\r\nARCH\r\nHIST\r\n"
    "COMM\r\nBIOS\r\nTMA\r\nDATA\r\nMBA\r\nNDFS\r\nBME\r\nCOMD\r\nCPSE\r\nFREN\r\n"
    "CSD\r\nMUS\r\nFIN\r\nENGR\r\nECON\r\nSPAN\r\nNURS\r\nPORT\r\nJOUR\r\nKIN\r\n"
    "CMLT\r\nHEB\r\nMFG\r\nFSCI\r\nDIGH\r\nSFL\r\nGERM\r\nCHIN\r\nPHYS\r\nDENT\r\n"
    "ANES\r\nELED\r\nCHE\r\nLAW\r\nPHIL\r\nARTH\r\nCELL\r\nMKTG\r\nDES\r\nPHSC\r\n"
    "RELA\r\nHONR\r\nBIO\r\nTECH\r\nDANC\r\nAVIA\r\nIAS\r\nAMST\r\nPWS\r\nFLNG\r\n"
    "NAVS\r\nPOLS\r\nINFO\r\nRUSS\r\nA&S\r\nPSYC\r\nLING\r\nCLAS\r\nASTR\r\nIDST\r\n"
    "ZOOL\r\nETHN\r\nHRM\r\nTHEA\r\nCMPE\r\nAPMA\r\nEPID\r\nEXSC\r\nARMY\r\nAGRI\r\n"
    "CIVE\r\nGLBL\r\nANTH\r\nITAL\r\nEDUC\r\nART\r\nHLTH\r\nSWK\r\nARAB\r\nANSC\r\n"
    "MECH\r\nENT\r\nBIOC\r\nIST\r\nEAS";

}  // namespace zavuro
