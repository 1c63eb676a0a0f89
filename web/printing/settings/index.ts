export { DirectPrintersCard, DIRECT_PRINTERS_SUBTITLE, type DirectPrintersCardProps } from './DirectPrintersCard';
