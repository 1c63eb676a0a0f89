import { NewProjectPage } from '@/industry';

export default function NewProjectRoute() {
  return <NewProjectPage />;
}
