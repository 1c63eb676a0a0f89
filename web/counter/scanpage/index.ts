export { scanHandOffLine, scanPath, sellRupeesOf, storeScanHandOff, type ScanAnswer, type ScanItem } from './scanLookup';
export { ScanPage } from './ScanPage';
