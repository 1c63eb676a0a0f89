import { KeyboardShortcutsPage } from '@/foundation';

export default KeyboardShortcutsPage;
