export { cn } from './cn';
export { variants } from './variants';
export { Button, buttonVariants, type ButtonProps, type ButtonSize, type ButtonVariant } from './Button';
export { Badge, badgeVariants, type BadgeProps } from './Badge';
export { Card, CardContent, CardDescription, CardHeader, CardTitle } from './Card';
export { Input, fieldClassName } from './Input';
export { Textarea } from './Textarea';
export { Label } from './Label';
export { Switch, type SwitchProps } from './Switch';
export { Select, SelectContent, SelectGroup, SelectItem, SelectTrigger, SelectValue } from './Select';
export { Tabs, TabsContent, TabsList, TabsTrigger } from './Tabs';
export {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogOverlay,
  DialogPortal,
  DialogTitle,
  DialogTrigger,
} from './Dialog';
export { Sheet, SheetClose, SheetContent, SheetDescription, SheetTitle, SheetTrigger } from './Sheet';
export { Popover, PopoverAnchor, PopoverContent, PopoverTrigger } from './Popover';
export { Calendar, type CalendarProps } from './Calendar';
export { DATE_DISPLAY_FORMAT, DATE_VALUE_FORMAT, formatDateDisplay, parseDateValue, toDateValue } from './dateValue';
export { DatePicker, type DatePickerProps } from './DatePicker';
export { DateRangePicker, dateRangeLabel, type DateRangePickerProps } from './DateRangePicker';
export { ReadOnlyDatePicker, type ReadOnlyDatePickerProps } from './ReadOnlyDatePicker';
export { PageHeader, type PageHeaderProps } from './PageHeader';
export { EmptyState, type EmptyStateProps } from './EmptyState';
export { PageContainer, type PageContainerProps, type PageWidth } from './PageContainer';
export { TwoColumn, type SideWidth, type TwoColumnProps } from './TwoColumn';
export { PageLoader, type PageLoaderProps } from './PageLoader';
export { Skeleton } from './Skeleton';
export { AppWorkspaceSkeleton } from './AppWorkspaceSkeleton';
export { LOAD_MORE_MARGIN_PX, LoadMoreTrigger, type LoadMoreTriggerProps } from './LoadMoreTrigger';
export { ListFetchIndicator } from './ListFetchIndicator';
export { DeleteIconButton, type DeleteIconButtonProps } from './DeleteIconButton';
export { VerticalDotsIcon } from './VerticalDotsIcon';
export { useListboxKeyboard, type ListboxKeyboard, type ListboxKeyboardOptions } from './useListboxKeyboard';
export { holdHistoryListMaxHeightClass, scrollAreaClassName, stopWheelPropagation } from './scrollArea';
export { TOAST_DURATION_MS, ToastProvider, useToast, type ToastInput, type ToastItem, type ToastVariant } from './ToastProvider';
export * from './brand';
export { COMPANY_IMAGE_ALT, DravelleLogo, DravelleMark, KalvendrixLogo, PRODUCT_IMAGE_ALT, TessaronMark } from './BrandImages';
export { AppLogo, type AppLogoBrandMode, type AppLogoProps, type AppLogoVariant } from './AppLogo';
export { useDocumentTheme, type ResolvedTheme } from './useDocumentTheme';
export {
  cycleThemePreference,
  getResolvedTheme,
  getThemePreferenceSnapshot,
  getThemeSnapshot,
  resetThemeCache,
  subscribeTheme,
  THEME_INIT_SCRIPT,
  THEME_INIT_SCRIPT_ID,
  THEME_STORAGE_KEY,
  type Theme,
  type ThemePreference,
} from './theme';
export { AppearanceMenu, type AppearanceMenuProps } from './AppearanceMenu';
export { ShopNavLink, type ShopNavLinkProps } from './ShopNavLink';
export { DesktopOnlyNote, type DesktopOnlyNoteProps } from './DesktopOnlyNote';
