export { splitGstPaise, splitGstRupees, type GstPaiseSplit, type GstRupeesSplit } from '@/foundation/tax';
